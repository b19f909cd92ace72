#include "seasons/seasons.h"
#include "tests/lib/time_zone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace toriv {
namespace {

using namespace std::chrono;

FileSession at(sys_seconds instant, Session kind)
{
    return {{true, instant, {}}, kind};
}

FileSession on(year_month_day civil, Session kind)
{
    return {{false, {}, civil}, kind};
}

sys_seconds utc(year_month_day d, int hour)
{
    return sys_days{d} + hours{hour};
}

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

} // namespace
} // namespace toriv
