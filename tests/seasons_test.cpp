#include "seasons/season_years.h"
#include "seasons/seasons.h"
#include "tests/lib/file_sessions.h"
#include "tests/lib/time_zone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace toriv {
namespace {

using namespace std::chrono;

using tests::at;
using tests::on;
using tests::utc;

using tests::Zone;

// A sprint weekend: the day takes its most important session, and the
// Grand Prix runs from its first to its last local day.
TEST(Seasons, DayKindIsTheMostImportantSessionOfTheDay)
{
    Zone zone("UTC0");
    const SeasonFile file{
        {{"Miami Grand Prix",
          {at(utc(2026y / May / 1, 16), Session::practice), at(utc(2026y / May / 1, 20), Session::qualifying),
           at(utc(2026y / May / 2, 16), Session::sprint), at(utc(2026y / May / 2, 20), Session::qualifying),
           at(utc(2026y / May / 3, 20), Session::race)}}},
        {},
        {}};
    const Seasons seasons = Seasons::from_files({&file, 1});
    EXPECT_EQ(seasons.kind_on(sys_days{2026y / April / 30}), DayKind::none);
    EXPECT_EQ(seasons.kind_on(sys_days{2026y / May / 1}), DayKind::qualifying);
    EXPECT_EQ(seasons.kind_on(sys_days{2026y / May / 2}), DayKind::sprint);
    EXPECT_EQ(seasons.kind_on(sys_days{2026y / May / 3}), DayKind::race);
    EXPECT_EQ(seasons.kind_on(sys_days{2026y / May / 4}), DayKind::none);
    ASSERT_EQ(seasons.grands_prix().size(), 1u);
    EXPECT_EQ(seasons.grands_prix()[0],
              (GrandPrixDays{"Miami Grand Prix", sys_days{2026y / May / 1}, sys_days{2026y / May / 3}}));
}

// A session belongs to the day on which it starts where the user is: the
// race at 14:00 in Montréal (18:00 UTC) is a Monday race in Tokyo; all-day
// dates stand as they are everywhere.
TEST(Seasons, SessionsFallOnTheirLocalDay)
{
    const SeasonFile file{
        {{"Canadian Grand Prix",
          {at(utc(2026y / May / 23, 20), Session::qualifying), at(utc(2026y / May / 24, 18), Session::race)}},
         {"Monaco Grand Prix", {on(2026y / June / 7, Session::race)}}},
        {},
        {}};
    struct Case {
        const char *tz;
        year_month_day race_day, qualifying_day;
    };
    const Case cases[] = {
        {"JST-9", 2026y / May / 25, 2026y / May / 24},
        {"PST8PDT,M3.2.0,M11.1.0", 2026y / May / 24, 2026y / May / 23},
        {"UTC0", 2026y / May / 24, 2026y / May / 23},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tz);
        Zone zone(c.tz);
        const Seasons seasons = Seasons::from_files({&file, 1});
        EXPECT_EQ(seasons.kind_on(sys_days{c.race_day}), DayKind::race);
        EXPECT_EQ(seasons.kind_on(sys_days{c.qualifying_day}), DayKind::qualifying);
        ASSERT_EQ(seasons.grands_prix().size(), 2u);
        EXPECT_EQ(seasons.grands_prix()[0].last, sys_days{c.race_day});
        EXPECT_EQ(seasons.kind_on(sys_days{2026y / June / 7}), DayKind::race);
    }
}

// Each day keeps the sessions that start on it, the untimed first, then by
// local time, each with its Grand Prix (by index into grands_prix(), whose
// shown names are worked out as the seasons load).
TEST(Seasons, EachDayKeepsItsSessionsInStartOrder)
{
    tests::Zone zone("JST-9");
    const SeasonFile file{
        {{"Canadian Grand Prix",
          {at(utc(2026y / May / 23, 20), Session::qualifying), at(utc(2026y / May / 23, 16), Session::practice3),
           at(utc(2026y / May / 24, 18), Session::race)}},
         {"Unknown Cup",
          {{{false, {}, 2026y / May / 24, true, 15h}, Session::sprint}, on(2026y / May / 24, Session::practice)}}},
        {},
        {}};
    const Seasons seasons = Seasons::from_files({&file, 1});
    ASSERT_EQ(seasons.grands_prix().size(), 2u);
    // Both begin on Sunday in Tokyo; the one that ends first comes first.
    EXPECT_EQ(seasons.shown_name(0), "Unknown Cup");
    EXPECT_EQ(seasons.shown_name(1), "カナダＧＰ");
    // Saturday 16:00 and 20:00 UTC are Sunday 01:00 and 05:00 in Tokyo.
    const std::vector<DaySession> sunday{{Session::practice, false, {}, 0},
                                         {Session::practice3, true, 1h, 1},
                                         {Session::qualifying, true, 5h, 1},
                                         {Session::sprint, true, 15h, 0}};
    const auto got = seasons.sessions_on(sys_days{2026y / May / 24});
    EXPECT_EQ(std::vector<DaySession>(got.begin(), got.end()), sunday);
    EXPECT_EQ(seasons.kind_on(sys_days{2026y / May / 24}), DayKind::sprint);
    EXPECT_TRUE(seasons.sessions_on(sys_days{2026y / May / 23}).empty());
    ASSERT_EQ(seasons.sessions_on(sys_days{2026y / May / 25}).size(), 1u);
    EXPECT_EQ(seasons.sessions_on(sys_days{2026y / May / 25})[0].time, 3h);
}

// The first file wins a Grand Prix it shares with a later one (by the names
// table); the later file keeps the rest; the built-in seasons never take a
// file's days. (Which file shows what: the table in season_library_test.)
TEST(Seasons, TheFirstFileWinsTheSameGrandPrixAndNeverABuiltInYear)
{
    Zone zone("UTC0");
    const SeasonFile newer{{{"Japanese Grand Prix", {on(2026y / October / 11, Session::race)}}}, {}, {}};
    const SeasonFile older{{{"Japanese Grand Prix", {on(2026y / October / 4, Session::race)}},
                            {"Japanese Grand Prix", {on(2025y / April / 6, Session::race)}},
                            {"Japanese Grand Prix", {on(2009y / October / 4, Session::race)}}},
                           {},
                           {}};
    const SeasonFile files[] = {newer, older};
    const Seasons seasons = Seasons::from_files(files);
    EXPECT_EQ(seasons.kind_on(sys_days{2026y / October / 11}), DayKind::race);
    EXPECT_EQ(seasons.kind_on(sys_days{2026y / October / 4}), DayKind::none);
    EXPECT_EQ(seasons.kind_on(sys_days{2025y / April / 6}), DayKind::race);
    EXPECT_EQ(seasons.kind_on(sys_days{2009y / October / 4}), DayKind::none);
    ASSERT_EQ(seasons.grands_prix().size(), 2u);
    EXPECT_EQ(seasons.grands_prix()[0].first, sys_days{2025y / April / 6});
}

// Sessions of a Grand Prix that the better file does not speak of stay from
// the file below on the same weekend; practice without a number stands for
// every practice and the other way round; a week away, the better file's
// days stand alone.
TEST(Seasons, ALowerFileKeepsTheSessionsTheBetterOneDoesNotSpeakOf)
{
    Zone zone("JST-9");
    const sys_days friday = 2026y / March / 27;
    const SeasonFile below{
        {{"Japanese Grand Prix",
          {at(friday + hours{2}, Session::practice1), at(friday + hours{6}, Session::practice2),
           at(friday + days{1} + hours{2}, Session::practice3), at(friday + days{1} + hours{6}, Session::qualifying),
           at(friday + days{2} + hours{5}, Session::race)}}},
        {},
        {}};
    struct Case {
        const char *what;
        std::vector<FileSession> above;
        std::vector<std::pair<year_month_day, Session>> shown;
    };
    const year_month_day fri{friday}, sat{friday + days{1}}, sun{friday + days{2}};
    const Case cases[] = {
        {"the race alone",
         {at(friday + days{2} + hours{5}, Session::race)},
         {{fri, Session::practice1},
          {fri, Session::practice2},
          {sat, Session::practice3},
          {sat, Session::qualifying},
          {sun, Session::race}}},
        {"practice 1 alone",
         {at(friday + hours{3}, Session::practice1)},
         {{fri, Session::practice1},
          {fri, Session::practice2},
          {sat, Session::practice3},
          {sat, Session::qualifying},
          {sun, Session::race}}},
        {"the whole weekend as days",
         {on(fri, Session::practice), on(sat, Session::qualifying), on(sun, Session::race)},
         {{fri, Session::practice}, {sat, Session::qualifying}, {sun, Session::race}}},
        {"the race a week later",
         {at(friday + days{9} + hours{5}, Session::race)},
         {{year_month_day{friday + days{9}}, Session::race}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const SeasonFile files[] = {{{{"日本GP", c.above}}, {}, {}}, below};
        const Seasons seasons = Seasons::from_files(files);
        std::vector<std::pair<year_month_day, Session>> shown;
        for (sys_days d = friday - days{7}; d <= friday + days{14}; d += days{1}) {
            for (const DaySession &s : seasons.sessions_on(d))
                shown.emplace_back(d, s.session);
        }
        EXPECT_EQ(shown, c.shown);
        ASSERT_EQ(seasons.grands_prix().size(), 1u);
        EXPECT_EQ(seasons.grands_prix()[0].name, "日本GP");
    }
}

// A Grand Prix over New Year in two files, the better one in UTC, the lower
// one all-day from 30 December: in Tokyo their first local days fall in two
// years, yet they share 1 January and are one Grand Prix, with one race, in
// every zone; and so when the calendar places a month at a time.
TEST(Seasons, AGrandPrixOverNewYearIsOneWhicheverYearItBeginsIn)
{
    const sys_days eve = 2026y / December / 31;
    const SeasonFile better{
        {{"Abu Dhabi Grand Prix",
          {at(eve + hours{22}, Session::practice1), at(eve + days{1} + hours{22}, Session::qualifying),
           at(eve + days{2} + hours{22}, Session::race)}}},
        {},
        {}};
    const SeasonFile lower{
        {{"Abu Dhabi Grand Prix",
          {on(2026y / December / 30, Session::practice), on(2026y / December / 31, Session::qualifying),
           on(2027y / January / 1, Session::race)}}},
        {},
        {}};
    const SeasonFile files[] = {better, lower};
    struct Row {
        const char *tz;
        sys_days first, last;
    };
    const Row rows[] = {{"Asia/Tokyo", 2027y / January / 1, 2027y / January / 3},
                        {"Europe/London", eve, 2027y / January / 2},
                        {"America/Los_Angeles", eve, 2027y / January / 2}};
    const auto races = [](const Seasons &seasons) {
        int count = 0;
        for (sys_days d = sys_days{2026y / December / 20}; d <= sys_days{2027y / January / 10}; d += days{1})
            count += seasons.kind_on(d) == DayKind::race;
        return count;
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.tz);
        Zone zone(row.tz);
        const Seasons all = Seasons::from_files(files);
        ASSERT_EQ(all.grands_prix().size(), 1u);
        EXPECT_EQ(all.grands_prix()[0].first, row.first);
        EXPECT_EQ(all.grands_prix()[0].last, row.last);
        EXPECT_EQ(races(all), 1);
        // A month at a time, January first, as the calendar shows them.
        SeasonYears years(
            {std::make_shared<SectionedSeasonFile>(better), std::make_shared<SectionedSeasonFile>(lower)});
        years.covering(2027y / January / 1, 2027y / January / 31);
        const Seasons &placed = years.covering(2026y / December / 1, 2026y / December / 31);
        EXPECT_TRUE(std::ranges::equal(placed.grands_prix(), all.grands_prix()));
        EXPECT_EQ(races(placed), 1);
    }
}

} // namespace
} // namespace toriv
