// The season file reader on the files calendar sites publish (tests/
// season_files/, one shape each) and on hostile ones: bytes that must be
// refused before libical sees them, events that must be skipped and counted,
// and things at the path that are not a readable regular file.
#include "seasons/grand_prix_names.h"
#include "seasons/season_file.h"
#include "seasons/seasons.h"
#include "tests/lib/in_child.h"
#include "tests/lib/time_zone.h"
#include "tests/lib/zone_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace toriv {
namespace {

using namespace std::chrono;
namespace fs = std::filesystem;
using test_support::as_nobody;

const fs::path fixtures = TORIV_SEASON_FILES;

} // namespace

// Readable failures: the sessions as dates and times.
void PrintTo(const FileGrandPrix &gp, std::ostream *out)
{
    *out << '"' << gp.name << "\" {";
    for (const FileSession &s : gp.sessions) {
        *out << " session " << static_cast<int>(s.session) << " at ";
        if (s.start.zoned)
            *out << s.start.instant.time_since_epoch().count() << " s UTC;";
        else
            *out << static_cast<int>(s.start.civil.year()) << '-' << static_cast<unsigned>(s.start.civil.month())
                 << '-' << static_cast<unsigned>(s.start.civil.day())
                 << (s.start.floating ? " " + std::to_string(s.start.time_of_day.count()) + " min" : "") << ';';
    }
    *out << " }";
}

namespace {

SessionStart utc(sys_days day, minutes time)
{
    return {true, sys_seconds{day + time}, {}};
}

SessionStart civil(year_month_day day)
{
    return {false, {}, day};
}

SessionStart floating(year_month_day day, minutes time)
{
    return {false, {}, day, true, time};
}

// Why a file was refused, and what of it was skipped, as stderr says it.
std::string refused(const SeasonFile &file)
{
    return english_refusal(file.refused, file.skipped);
}

std::string skipped(const SeasonFile &file)
{
    return english_skipped(file.skipped);
}

std::vector<std::string> names(const SeasonFile &file)
{
    std::vector<std::string> out;
    for (const FileGrandPrix &gp : file.grands_prix)
        out.push_back(gp.name);
    return out;
}

const FileGrandPrix *find(const SeasonFile &file, std::string_view name)
{
    for (const FileGrandPrix &gp : file.grands_prix) {
        if (gp.name == name)
            return &gp;
    }
    return nullptr;
}

// A calendar around some lines, with CR LF as the sites write it.
std::string calendar(const std::string &body)
{
    std::string text = "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//test//EN\n" + body + "END:VCALENDAR\n";
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string event(const std::string &lines)
{
    return "BEGIN:VEVENT\nDTSTAMP:20260101T000000Z\n" + lines + "END:VEVENT\n";
}

const std::string good_event =
    event("UID:good\nDTSTART:20261011T050000Z\nSUMMARY:F1: Grand Prix (Japanese Grand Prix)\n");

std::string read_bytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SeasonFile, UtcFeedWithSprintCancelledAndUnconfirmedRaces)
{
    const SeasonFile file = read_season_file_at(fixtures / "utc_2026.ics");
    EXPECT_EQ(refused(file), "");
    EXPECT_EQ(skipped(file), "");
    // The cancelled Emilia Romagna race is left out; the unconfirmed
    // Spanish one is kept, without its "(TBC)".
    EXPECT_EQ(names(file), (std::vector<std::string>{"Miami Grand Prix", "Canadian Grand Prix", "Monaco Grand Prix",
                                                     "Spanish Grand Prix"}));
    // It is kept apart as called off, for the seasons to read against
    // other files.
    EXPECT_EQ(file.cancelled, (std::vector<FileGrandPrix>{
                                  {"Emilia Romagna Grand Prix", {{utc(2026y / June / 14, 13h), Session::race}}}}));
    const FileGrandPrix *miami = find(file, "Miami Grand Prix");
    ASSERT_TRUE(miami);
    const sys_days friday = 2026y / May / 1;
    EXPECT_EQ(miami->sessions, (std::vector<FileSession>{
                                   {utc(friday, 16h + 30min), Session::practice1},
                                   {utc(friday, 20h + 30min), Session::sprint_qualifying},
                                   {utc(friday + days{1}, 16h), Session::sprint},
                                   {utc(friday + days{1}, 20h), Session::qualifying},
                                   {utc(friday + days{2}, 20h), Session::race},
                               }));
    const FileGrandPrix *canada = find(file, "Canadian Grand Prix");
    ASSERT_TRUE(canada);
    ASSERT_EQ(canada->sessions.size(), 5u);
    EXPECT_EQ(canada->sessions.back(), (FileSession{utc(2026y / May / 24, 18h), Session::race}));
}

TEST(SeasonFile, TimeZonesFromTheFileItself)
{
    const SeasonFile file = read_season_file_at(fixtures / "tzid_2026.ics");
    EXPECT_EQ(refused(file), "");
    EXPECT_EQ(skipped(file), "");
    EXPECT_EQ(names(file), (std::vector<std::string>{"LENOVO GRAND PRIX DU CANADA", "ARAMCO GRAN PREMIO DE ESPAÑA"}));
    const FileGrandPrix *canada = find(file, "LENOVO GRAND PRIX DU CANADA");
    ASSERT_TRUE(canada);
    // 14:00 in Toronto on Sunday 24 May is 18:00 UTC (daylight saving time).
    EXPECT_EQ(canada->sessions, (std::vector<FileSession>{
                                    {utc(2026y / May / 22, 16h + 30min), Session::practice1},
                                    {utc(2026y / May / 22, 20h), Session::practice2},
                                    {utc(2026y / May / 23, 16h + 30min), Session::practice3},
                                    {utc(2026y / May / 23, 20h), Session::qualifying},
                                    {utc(2026y / May / 24, 18h), Session::race},
                                }));
    // A zone as Windows names it, with rules from 1601: 15:00 in summer in
    // Barcelona is 13:00 UTC.
    const FileGrandPrix *spain = find(file, "ARAMCO GRAN PREMIO DE ESPAÑA");
    ASSERT_TRUE(spain);
    ASSERT_EQ(spain->sessions.size(), 3u);
    EXPECT_EQ(spain->sessions.back(), (FileSession{utc(2026y / June / 14, 13h), Session::race}));
}

TEST(SeasonFile, AllDayWeekends)
{
    const SeasonFile file = read_season_file_at(fixtures / "all_day_2026.ics");
    EXPECT_EQ(refused(file), "");
    // clang-format off
    const std::vector<FileGrandPrix> expected{
        {"Monaco Grand Prix", {{civil(2026y / June / 5), Session::practice},
                               {civil(2026y / June / 6), Session::qualifying},
                               {civil(2026y / June / 7), Session::race}}},
        {"Canadian Grand Prix", {{civil(2026y / May / 24), Session::race}}},
        {"Miami Grand Prix", {{civil(2026y / May / 2), Session::qualifying}}},
    };
    // clang-format on
    EXPECT_EQ(file.grands_prix, expected);
}

// A weekend-long event with times gives the dates it covers as written in
// its own zone, whatever its length in hours: one that ends in the
// afternoon keeps its last day, a change of the clocks adds none, and its
// dates stay where a reader of another zone sees it.
TEST(SeasonFile, TimedWeekendsGiveTheDatesTheyCover)
{
    struct Case {
        std::string_view shape;
        std::string times;
        year_month_day friday;
    };
    // clang-format off
    const Case cases[] = {
        {"from the first practice to the race's end, in UTC",
         "DTSTART:20261009T023000Z\nDTEND:20261011T070000Z\n", 2026y / October / 9},
        {"ending in the afternoon, 47 hours",
         "DTSTART;TZID=Asia/Tokyo:20261009T150000\nDTEND;TZID=Asia/Tokyo:20261011T140000\n", 2026y / October / 9},
        {"over the end of summer time, 73 hours",
         "DTSTART;TZID=America/New_York:20261030T000000\nDTEND;TZID=America/New_York:20261102T000000\n",
         2026y / October / 30},
        {"with a duration of nominal days",
         "DTSTART;TZID=America/New_York:20261030T000000\nDURATION:P3D\n", 2026y / October / 30},
        {"floating",
         "DTSTART:20261009T090000\nDURATION:P2DT9H\n", 2026y / October / 9},
    };
    // clang-format on
    for (const Case &c : cases) {
        const SeasonFile file =
            read_season_file(calendar(event("UID:t\n" + c.times + "SUMMARY:Japanese Grand Prix\n")));
        const sys_days friday{c.friday};
        EXPECT_EQ(file.grands_prix,
                  (std::vector<FileGrandPrix>{{"Japanese Grand Prix",
                                               {{civil(year_month_day{friday}), Session::practice},
                                                {civil(year_month_day{friday + days{1}}), Session::qualifying},
                                                {civil(year_month_day{friday + days{2}}), Session::race}}}}))
            << c.shape;
    }
    // A session of its own keeps its time.
    const SeasonFile race = read_season_file(calendar(good_event));
    EXPECT_TRUE(race.grands_prix.at(0).sessions.at(0).start.zoned);
}

TEST(SeasonFile, JapaneseFeed)
{
    const SeasonFile file = read_season_file_at(fixtures / "japanese_2026.ics");
    EXPECT_EQ(refused(file), "");
    // clang-format off
    const std::vector<FileGrandPrix> expected{
        {"日本GP", {{utc(2026y / March / 27, 2h + 30min), Session::practice1},
                    {utc(2026y / March / 27, 6h), Session::practice2},
                    {utc(2026y / March / 28, 2h + 30min), Session::practice3},
                    {utc(2026y / March / 28, 6h), Session::qualifying},
                    {utc(2026y / March / 29, 5h), Session::race}}},
        {"カナダGP", {{utc(2026y / May / 24, 18h), Session::race}}},
    };
    // clang-format on
    EXPECT_EQ(file.grands_prix, expected);
}

// What editors and mail programs leave before the calendar: a byte-order
// mark, blank lines, spaces and tabs.
TEST(SeasonFile, ByteOrderMarkAndWhiteSpaceBeforeTheCalendar)
{
    const std::string feed = read_bytes(fixtures / "utc_2026.ics");
    const SeasonFile plain = read_season_file(feed);
    ASSERT_EQ(refused(plain), "");
    for (const std::string before : {"\xEF\xBB\xBF", "\r", "  ", "\t\r\n", "\r\n\r\n \r\n", "\xEF\xBB\xBF \r\n"}) {
        SCOPED_TRACE(testing::PrintToString(before));
        EXPECT_EQ(read_season_file(before + feed), plain);
    }
}

TEST(SeasonFile, TestingAndLaunchesAreLeftOut)
{
    const SeasonFile file = read_season_file_at(fixtures / "testing_2026.ics");
    EXPECT_EQ(refused(file), "");
    EXPECT_EQ(skipped(file), "");
    EXPECT_EQ(names(file), std::vector<std::string>{"Australian Grand Prix"});
}

// One timed event each: what its summary (and UID) say about the session
// and the Grand Prix, in the languages the sites write.
TEST(SeasonFile, SessionWordsAndNames)
{
    struct Case {
        std::string_view summary;
        std::string_view uid;
        std::string_view name; // empty: left out
        Session session;
    };
    // clang-format off
    const Case cases[] = {
        {"F1: Practice 1 (Japanese Grand Prix)", "", "Japanese Grand Prix", Session::practice1},
        {"F1: Sprint Shootout (Chinese Grand Prix)", "", "Chinese Grand Prix", Session::sprint_qualifying},
        {"F1: Sprint (Chinese Grand Prix)", "", "Chinese Grand Prix", Session::sprint},
        {"F1: Race (Japanese Grand Prix)", "", "Japanese Grand Prix", Session::race},
        {"F1: フリー走行1 (日本GP)", "", "日本GP", Session::practice1},
        {"F1: スプリント予選 (中国GP)", "", "中国GP", Session::sprint_qualifying},
        {"F1: スプリント (中国GP)", "", "中国GP", Session::sprint},
        {"F1: 決勝 (日本GP)", "", "日本GP", Session::race},
        {"F1: 1. Freies Training (Großer Preis von Österreich)", "", "Großer Preis von Österreich", Session::practice1},
        {"F1: Qualifikation (Großer Preis von Österreich)", "", "Großer Preis von Österreich", Session::qualifying},
        {"F1: (ABGESAGT) Rennen (Großer Preis von Österreich)", "", "Großer Preis von Österreich", Session::race},
        {"F1: Essais Libres 2 (Grand Prix de Monaco)", "", "Grand Prix de Monaco", Session::practice2},
        {"F1: Qualifications Sprint (Grand Prix de Belgique)", "", "Grand Prix de Belgique", Session::sprint_qualifying},
        {"F1: Course (Grand Prix de Monaco)", "", "Grand Prix de Monaco", Session::race},
        {"F1: Entrenamientos Libres 3 (Gran Premio de España)", "", "Gran Premio de España", Session::practice3},
        {"F1: Clasificación (Gran Premio de España)", "", "Gran Premio de España", Session::qualifying},
        {"F1: Carrera (Gran Premio de España)", "", "Gran Premio de España", Session::race},
        {"F1: Prove Libere 1 (Gran Premio d'Italia)", "", "Gran Premio d'Italia", Session::practice1},
        {"F1: Gara (Gran Premio d'Italia)", "", "Gran Premio d'Italia", Session::race},
        {"F1: Treino Livre 1 (Grande Prêmio de São Paulo)", "", "Grande Prêmio de São Paulo", Session::practice1},
        {"F1: Classificação (Grande Prêmio de São Paulo)", "", "Grande Prêmio de São Paulo", Session::qualifying},
        {"F1: Corrida (Grande Prêmio de São Paulo)", "", "Grande Prêmio de São Paulo", Session::race},
        {"F1: Vrije Training 1 (Grand Prix van Nederland)", "", "Grand Prix van Nederland", Session::practice1},
        {"F1: Kwalificatie (Grand Prix van Nederland)", "", "Grand Prix van Nederland", Session::qualifying},
        {"FORMULA 1 MAGYAR NAGYDÍJ 2026 - Race", "", "MAGYAR NAGYDÍJ", Session::race},
        {"FORMULA 1 GROSSER PREIS VON ÖSTERREICH 2026 - Sprint Qualifying", "", "GROSSER PREIS VON ÖSTERREICH", Session::sprint_qualifying},
        {"FORMULA 1 QATAR AIRWAYS QATAR GRAND PRIX 2026 - Sprint", "", "QATAR AIRWAYS QATAR GRAND PRIX", Session::sprint},
        // A Grand Prix and no session: the race.
        {"Japanese Grand Prix", "", "Japanese Grand Prix", Session::race},
        // The UID's part wins over words in any language.
        {"F1: Kwalifikacje (Grand Prix Austrii)", "http://2026.example.org/#GP11_2026_qualifying", "Grand Prix Austrii", Session::qualifying},
        {"F1: 予選 (日本GP)", "http://2026.example.org/#GP17_2026_sprintQualifying", "日本GP", Session::sprint_qualifying},
        // Not a session of a Grand Prix.
        {"F1: Pre-Season Testing (Bahrain)", "", "", Session::none},
        {"FORMULA 1 ARAMCO PRE-SEASON TESTING 2026 - Day 1", "", "", Session::none},
        {"F1: Season Launch (London)", "http://2026.example.org/#L1_2026", "", Session::none},
        {"F1: Press Conference (Japanese Grand Prix)", "", "", Session::none},
        {"Formula One season ends", "", "", Session::none},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.summary);
        std::string lines = "DTSTART:20260705T130000Z\nSUMMARY:" + std::string(c.summary) + "\n";
        if (!c.uid.empty())
            lines += "UID:" + std::string(c.uid) + "\n";
        const SeasonFile file = read_season_file(calendar(event(lines)));
        if (c.name.empty()) {
            EXPECT_TRUE(file.grands_prix.empty());
            continue;
        }
        const std::vector<FileGrandPrix> expected{{std::string(c.name), {{utc(2026y / July / 5, 13h), c.session}}}};
        EXPECT_EQ(file.grands_prix, expected);
    }
}

// Sessions are grouped by the UID's Grand Prix where there is one, else by
// the name once the session words are off, whatever its case; the same
// Grand Prix of one weekend under both keys is one.
TEST(SeasonFile, SessionsGroupedByUidOrName)
{
    const std::string body =
        event("UID:a/#GP08_2026_fp1\nDTSTART:20260605T113000Z\nSUMMARY:F1: FP1 (Monaco Grand Prix)\n") +
        event("UID:a/#GP08_2026_gp\nDTSTART:20260607T130000Z\nSUMMARY:F1: Grand Prix (Monte Carlo)\n") +
        event("UID:b1\nDTSTART:20260606T140000Z\nSUMMARY:FORMULA 1 GRAND PRIX DE MONACO 2026 - Qualifying\n") +
        event("UID:b2\nDTSTART:20260607T130000Z\nSUMMARY:Formula 1 Grand Prix de Monaco 2026 - Race\n") +
        event("UID:a/#GP09_2026_gp\nDTSTART:20260614T130000Z\nSUMMARY:F1: Grand Prix (Monaco Grand Prix)\n");
    const SeasonFile file = read_season_file(calendar(body));
    EXPECT_EQ(refused(file), "");
    // clang-format off
    const std::vector<FileGrandPrix> expected{
        // The names are one Grand Prix in the same week: one, whatever its key.
        {"Monaco Grand Prix", {{utc(2026y / June / 5, 11h + 30min), Session::practice1},
                               {utc(2026y / June / 7, 13h), Session::race},
                               {utc(2026y / June / 6, 14h), Session::qualifying}}},
        // Another UID key a week later stays apart.
        {"Monaco Grand Prix", {{utc(2026y / June / 14, 13h), Session::race}}},
    };
    // clang-format on
    EXPECT_EQ(file.grands_prix, expected);
}

// Floating times and all-day dates stand as they are, in no zone; a zone
// named UTC is UTC; an all-day weekend may give its length as a duration.
TEST(SeasonFile, FloatingAndUtcNamedTimes)
{
    const std::string body =
        event("UID:1\nDTSTART:20260705T150000\nSUMMARY:British Grand Prix - Race\n") +
        event("UID:2\nDTSTART;TZID=UTC:20260704T150000\nSUMMARY:British Grand Prix - Qualifying\n") +
        event("UID:3\nDTSTART;VALUE=DATE:20260703\nDTEND;VALUE=DATE:20260705\nSUMMARY:British Grand Prix - FP1\n") +
        event("UID:4\nDTSTART;VALUE=DATE:20260717\nDURATION:P3D\nSUMMARY:Belgian Grand Prix\n");
    const SeasonFile file = read_season_file(calendar(body));
    // clang-format off
    const std::vector<FileGrandPrix> expected{
        {"British Grand Prix", {{floating(2026y / July / 5, 15h), Session::race},
                                {utc(2026y / July / 4, 15h), Session::qualifying},
                                {civil(2026y / July / 3), Session::practice1}}},
        {"Belgian Grand Prix", {{civil(2026y / July / 17), Session::practice},
                                {civil(2026y / July / 18), Session::qualifying},
                                {civil(2026y / July / 19), Session::race}}},
    };
    // clang-format on
    EXPECT_EQ(file.grands_prix, expected);
}

// A zone with its history, as zone services write it: the rules of New
// York before 2007 and since, each observance with a rule from long ago.
// Times in each era, and on either side of the changes that moved, come out
// in UTC by the rules of their year.
TEST(SeasonFile, ZoneRulesOverTheYears)
{
    const std::string zone = "BEGIN:VTIMEZONE\nTZID:America/New_York\n"
                             "BEGIN:DAYLIGHT\nDTSTART:19870405T020000\nTZOFFSETFROM:-0500\nTZOFFSETTO:-0400\n"
                             "RRULE:FREQ=YEARLY;UNTIL=20060402T070000Z;BYMONTH=4;BYDAY=1SU\nEND:DAYLIGHT\n"
                             "BEGIN:DAYLIGHT\nDTSTART:20070311T020000\nTZOFFSETFROM:-0500\nTZOFFSETTO:-0400\n"
                             "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\nEND:DAYLIGHT\n"
                             "BEGIN:STANDARD\nDTSTART:19671029T020000\nTZOFFSETFROM:-0400\nTZOFFSETTO:-0500\n"
                             "RRULE:FREQ=YEARLY;UNTIL=20061029T060000Z;BYMONTH=10;BYDAY=-1SU\nEND:STANDARD\n"
                             "BEGIN:STANDARD\nDTSTART:20071104T020000\nTZOFFSETFROM:-0400\nTZOFFSETTO:-0500\n"
                             "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\nEND:STANDARD\nEND:VTIMEZONE\n";
    struct Case {
        std::string_view local;
        sys_seconds utc;
    };
    // clang-format off
    const Case cases[] = {
        {"20050403T120000", sys_days{2005y / April / 3} + 16h},   // the first Sunday of April
        {"20051028T120000", sys_days{2005y / October / 28} + 16h}, // before the last Sunday of October
        {"20051030T120000", sys_days{2005y / October / 30} + 17h},
        {"20260308T120000", sys_days{2026y / March / 8} + 16h},    // the second Sunday of March
        {"20260307T120000", sys_days{2026y / March / 7} + 17h},
        {"20261030T120000", sys_days{2026y / October / 30} + 16h}, // before the first Sunday of November
        {"20261101T120000", sys_days{2026y / November / 1} + 17h},
    };
    // clang-format on
    // The rules since 2007 as some sites write them: the weekday among the
    // days of the month it falls on.
    std::string among_days = zone;
    among_days.replace(among_days.find("BYDAY=2SU"), 9, "BYDAY=SU;BYMONTHDAY=8,9,10,11,12,13,14");
    among_days.replace(among_days.find("BYDAY=1SU"), 9, "BYDAY=SU;BYMONTHDAY=1,2,3,4,5,6,7");
    for (const bool alone : {true, false}) {
        // Alone, and with a time of the other era in the same file.
        for (const Case &c : cases) {
            for (const bool weekday_among_days : {false, true}) {
                SCOPED_TRACE(std::string(c.local) + (alone ? " alone" : " with 1990") +
                             (weekday_among_days ? ", weekday among days" : ""));
                std::string body = (weekday_among_days ? among_days : zone) +
                                   event("UID:a\nDTSTART;TZID=America/New_York:" + std::string(c.local) +
                                         "\nSUMMARY:Miami Grand Prix - Race\n");
                if (!alone)
                    body += event("UID:b\nDTSTART;TZID=America/New_York:19900701T120000\nSUMMARY:Old Grand Prix\n");
                const SeasonFile file = read_season_file(calendar(body));
                ASSERT_FALSE(file.grands_prix.empty()) << refused(file);
                EXPECT_EQ(file.grands_prix[0].sessions,
                          (std::vector<FileSession>{{{true, c.utc, {}}, Session::race}}));
            }
        }
    }

    // São Paulo kept daylight saving time until 2019: its old rules end, and
    // a November race is at 14:00 at UTC-3.
    const std::string sao_paulo = "BEGIN:VTIMEZONE\nTZID:America/Sao_Paulo\n"
                                  "BEGIN:DAYLIGHT\nDTSTART:20081019T000000\nTZOFFSETFROM:-0300\nTZOFFSETTO:-0200\n"
                                  "RRULE:FREQ=YEARLY;UNTIL=20181104T030000Z;BYMONTH=11;BYDAY=1SU\nEND:DAYLIGHT\n"
                                  "BEGIN:STANDARD\nDTSTART:20090215T000000\nTZOFFSETFROM:-0200\nTZOFFSETTO:-0300\n"
                                  "RRULE:FREQ=YEARLY;UNTIL=20190217T020000Z;BYMONTH=2;BYDAY=3SU\nEND:STANDARD\n"
                                  "BEGIN:STANDARD\nDTSTART:20190217T000000\nTZOFFSETFROM:-0300\nTZOFFSETTO:-0300\n"
                                  "END:STANDARD\nEND:VTIMEZONE\n";
    const SeasonFile file = read_season_file(calendar(
        sao_paulo +
        event("UID:a\nDTSTART;TZID=America/Sao_Paulo:20261108T140000\nSUMMARY:Grande Prêmio de São Paulo\n")));
    EXPECT_EQ(file.grands_prix, (std::vector<FileGrandPrix>{{"Grande Prêmio de São Paulo",
                                                             {{utc(2026y / November / 8, 17h), Session::race}}}}));
}

// Every zone of the system's database, as a calendar server writes it with
// its whole history (yearly rules on weeks of the year, long lists of fixed
// dates; tests/lib/zone_history.h): sessions in local time in it come out
// at the instant the C library gives for that zone, on the right day.
TEST(SeasonFile, EveryZoneOfTheDatabase)
{
    const fs::path database = "/usr/share/zoneinfo";
    if (!fs::is_directory(database))
        GTEST_SKIP() << "no zone database at " << database;
    struct Race {
        std::string_view name;
        int year;
        unsigned month, day;
    };
    // Today's rules, and those of 2005 near the changes of spring and
    // autumn.
    const Race races[] = {{"Canadian Grand Prix", 2026, 6, 14},
                          {"San Marino Grand Prix", 2005, 4, 24},
                          {"Brazilian Grand Prix", 2005, 10, 23}};
    std::vector<std::string> zones;
    for (auto it = fs::recursive_directory_iterator(database); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().lexically_relative(database).string();
        if (it->is_directory() && (name == "posix" || name == "right")) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && name != "localtime" && read_bytes(it->path()).starts_with("TZif"))
            zones.push_back(name);
    }
    ASSERT_GT(zones.size(), 300u);
    std::ranges::sort(zones);
    std::vector<std::string> wrong;
    for (const std::string &zone : zones) {
        // Servers name their zones as they like.
        const std::string tzid = "/example.org/20260101_1/" + zone;
        const std::string vtimezone = tests::zone_history(zone, tzid, database.string());
        if (vtimezone.empty()) {
            wrong.push_back(zone + ": not written");
            continue;
        }
        std::string body = vtimezone;
        for (const Race &r : races) {
            body += event("UID:" + std::string(r.name) + "\nDTSTART;TZID=\"" + tzid + "\":" + std::to_string(r.year) +
                          (r.month < 10 ? "0" : "") + std::to_string(r.month) + (r.day < 10 ? "0" : "") +
                          std::to_string(r.day) + "T140000\nSUMMARY:" + std::string(r.name) + " - Race\n");
        }
        const SeasonFile file = read_season_file(calendar(body));
        if (!file.refused.empty() || !file.skipped.empty()) {
            wrong.push_back(zone + ": " + refused(file) + skipped(file));
            continue;
        }
        const tests::Zone in_zone(zone.c_str());
        for (const Race &r : races) {
            std::tm local{};
            local.tm_year = r.year - 1900;
            local.tm_mon = static_cast<int>(r.month) - 1;
            local.tm_mday = static_cast<int>(r.day);
            local.tm_hour = 14;
            local.tm_isdst = -1;
            const sys_seconds expected{seconds{std::mktime(&local)}};
            const FileGrandPrix *gp = find(file, r.name);
            if (!gp || gp->sessions.size() != 1 || gp->sessions[0].start.instant != expected)
                wrong.push_back(
                    zone + ": " + std::string(r.name) + " " + std::to_string(r.year) + " at " +
                    (gp && !gp->sessions.empty()
                         ? std::to_string((gp->sessions[0].start.instant - expected).count()) + " s from 14:00"
                         : "no session"));
        }
    }
    EXPECT_EQ(wrong, std::vector<std::string>{}) << zones.size() << " zones";
}

std::string every_minute_zone()
{
    return "BEGIN:VTIMEZONE\nTZID:Every/Minute\nBEGIN:STANDARD\nDTSTART:19700101T000000\nRRULE:FREQ=MINUTELY\n"
           "TZOFFSETFROM:+0000\nTZOFFSETTO:+0100\nEND:STANDARD\nEND:VTIMEZONE\n" +
           event("UID:m\nDTSTART;TZID=Every/Minute:20261011T050000\nSUMMARY:F1: Grand Prix (Japanese Grand Prix)\n");
}

std::string nested(int depth)
{
    std::string body;
    for (int i = 0; i < depth; ++i)
        body += "BEGIN:X-LEVEL\n";
    for (int i = 0; i < depth; ++i)
        body += "END:X-LEVEL\n";
    return body;
}

// Lines of a list property holding one value and `extra` more, 400 a line:
// libical keeps no more than 500 of a line.
std::string list_lines(std::string_view name, std::string_view value, int extra)
{
    std::string lines;
    for (bool first = true; first || extra > 0; first = false) {
        const int here = std::min(extra, 400);
        lines += std::string(name) + ":" + std::string(value);
        for (int i = 0; i < here; ++i)
            lines += "," + std::string(value);
        lines += "\n";
        extra -= here;
    }
    return lines;
}

// A zone of one yearly rule from the calendar reform to past 2099, and a
// race in it at either end of the years a season can have: libical expands
// the rule over all of them.
std::string zone_from_1583(std::string_view rule)
{
    return "BEGIN:VTIMEZONE\nTZID:Z\nBEGIN:STANDARD\nDTSTART:15830101T000000\nRRULE:" + std::string(rule) +
           "\nTZOFFSETFROM:+0100\nTZOFFSETTO:+0000\nEND:STANDARD\nEND:VTIMEZONE\n" +
           event("UID:a\nDTSTART;TZID=Z:20990607T140000\nSUMMARY:Monaco Grand Prix\n") +
           event("UID:b\nDTSTART;TZID=Z:19500607T140000\nSUMMARY:Monaco Grand Prix\n");
}

std::string with_parameters(int count)
{
    std::string line = "X-NOTE";
    for (int i = 0; i < count; ++i)
        line += ";X-P=" + std::to_string(i);
    return line + ":x\n";
}

// Files refused as a whole, before or after libical: nothing of them is
// shown, the reason says why, and libical says nothing on stderr.
TEST(SeasonFile, RefusedFiles)
{
    const std::string utc_feed = read_bytes(fixtures / "utc_2026.ics");
    ASSERT_FALSE(utc_feed.empty());
    const char png_head[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10";
    const std::string png(png_head, sizeof png_head - 1);
    std::string with_nul = utc_feed;
    with_nul.insert(with_nul.find("SUMMARY"), std::string("SUMMARY:A\0B\r\n", 13));
    const std::string long_description = "DESCRIPTION:" + std::string(20 * 1024, 'x') + "\n";
    std::string folded_description = "DESCRIPTION:";
    for (int i = 0; i < 300; ++i)
        folded_description += std::string(74, 'y') + "\n ";
    folded_description += "end\n";
    std::string many_lines;
    for (int i = 0; i < 10001; ++i)
        many_lines += "X-LINE:1\n";

    struct Case {
        std::string_view what;
        std::string bytes;
        std::string_view refused;
    };
    // clang-format off
    const Case cases[] = {
        {"empty", "", "empty"},
        {"blank lines", "\r\n\r\n  \r\n", "empty"},
        {"not iCalendar", "<html><body>Formula 1 calendar</body></html>\n", "not an iCalendar file"},
        {"a vCard", "BEGIN:VCARD\r\nVERSION:3.0\r\nEND:VCARD\r\n", "not an iCalendar file"},
        {"a word before BEGIN", "Calendar\r\n" + utc_feed, "not an iCalendar file"},
        {"an END that libical did not see begin", calendar("\rBEGIN:VEVENT\nDTSTART:20261011T050000Z\nEND:VEVENT\n"),
         "not an iCalendar file"},
        {"a BEGIN without a colon", calendar("BEGIN\nEND:VEVENT\n"), "not an iCalendar file"},
        {"binary", png, "contains NUL bytes"},
        {"NUL in an event", with_nul, "contains NUL bytes"},
        {"truncated in an event", utc_feed.substr(0, utc_feed.size() / 2), "truncated: no END:VCALENDAR"},
        {"no end at all", "BEGIN:VCALENDAR\r\n", "truncated: no END:VCALENDAR"},
        {"invalid UTF-8", calendar(event("DTSTART:20261011T050000Z\nSUMMARY:F1: Race (Japanese Grand Prix) \xC3\x28\n")), "not UTF-8 text"},
        {"overlong UTF-8", calendar(good_event + "X-NOTE:\xC0\xAF\n"), "not UTF-8 text"},
        {"a surrogate", calendar(good_event + "X-NOTE:\xED\xA0\x80\n"), "not UTF-8 text"},
        {"cut UTF-8 at a fold", calendar(good_event + "X-NOTE:caf\xC3\n ok\n"), "not UTF-8 text"},
        {"over 1 MiB", calendar(good_event + std::string(max_season_file_bytes, '\n')), "over 1 MiB"},
        {"a long line", calendar(good_event + long_description), "a line over 16 KiB"},
        {"a long folded line", calendar(good_event + folded_description), "a line over 16 KiB"},
        {"too many lines", calendar(good_event + many_lines), "over 10000 lines"},
        {"nested too deeply", calendar(good_event + nested(8)), "components nested too deeply"},
        {"every minute", calendar(every_minute_zone()), "a time-zone rule libical cannot expand cheaply"},
        {"hourly by the hour",
         calendar("BEGIN:VTIMEZONE\nTZID:H\nBEGIN:DAYLIGHT\nDTSTART:19700101T000000\nRRULE:FREQ=YEARLY;BYHOUR=1,2,3\n"
                  "TZOFFSETFROM:+0000\nTZOFFSETTO:+0100\nEND:DAYLIGHT\nEND:VTIMEZONE\n" + good_event),
         "a time-zone rule libical cannot expand cheaply"},
        {"a rule from year 1",
         calendar("BEGIN:VTIMEZONE\nTZID:Y\nBEGIN:STANDARD\nDTSTART:00010101T000000\nRRULE:FREQ=YEARLY\n"
                  "TZOFFSETFROM:+0000\nTZOFFSETTO:+0100\nEND:STANDARD\nEND:VTIMEZONE\n" + good_event),
         "a time-zone rule libical cannot expand cheaply"},
        {"a list of 20,001 categories", calendar(event("UID:c\nDTSTART:20261011T050000Z\nSUMMARY:Japanese Grand Prix\n" +
                                                        list_lines("CATEGORIES", "a", 20001))),
         "over 20000 parameters and list values"},
        {"empty values of an X- property", calendar(good_event + list_lines("X-EMPTY", "", 20001)),
         "over 20000 parameters and list values"},
        // Each value copies the line's parameters: 6,667 values with two
        // are over the bound, as 20,001 without would be.
        {"listed values with parameters", calendar(good_event + list_lines("X-TAGS;X-A=1;X-B=2", "a", 6667)),
         "over 20000 parameters and list values"},
        {"a zone with 20,002 fixed dates",
         calendar("BEGIN:VTIMEZONE\nTZID:R\nBEGIN:STANDARD\nDTSTART:19700101T000000\nTZOFFSETFROM:+0100\n"
                  "TZOFFSETTO:+0000\n" + list_lines("RDATE", "19700101T000000", 20001) + "END:STANDARD\nEND:VTIMEZONE\n" +
                  good_event),
         "over 20000 parameters and list values"},
        {"a zone with 2,001 fixed dates",
         calendar("BEGIN:VTIMEZONE\nTZID:R\nBEGIN:STANDARD\nDTSTART:19700101T000000\nTZOFFSETFROM:+0100\n"
                  "TZOFFSETTO:+0000\n" + list_lines("RDATE", "19700101T000000", 2000) + "END:STANDARD\nEND:VTIMEZONE\n" +
                  event("UID:r\nDTSTART;TZID=R:20261011T050000\nSUMMARY:Japanese Grand Prix\n")),
         "a time-zone rule libical cannot expand cheaply"},
        {"17 parameters on a line", calendar(good_event + with_parameters(17)), "over 16 parameters on a line"},
        {"every weekday of the first week",
         calendar(zone_from_1583("FREQ=YEARLY;COUNT=100000;BYMONTH=1,2;BYDAY=MO,TU,WE,TH,FR,SA,SU;BYMONTHDAY=1,2,3,4,5,6,7")),
         "a time-zone rule libical cannot expand cheaply"},
        {"every weekday of the last week",
         calendar(zone_from_1583("FREQ=YEARLY;COUNT=100000;BYMONTH=1,2;BYDAY=MO,TU,WE,TH,FR,SA,SU;BYMONTHDAY=-1,-2,-3,-4,-5,-6,-7")),
         "a time-zone rule libical cannot expand cheaply"},
        {"every day of the year's first week",
         calendar(zone_from_1583("FREQ=YEARLY;COUNT=100000;BYYEARDAY=1,2,3,4,5,6,7")),
         "a time-zone rule libical cannot expand cheaply"},
        {"days of the year within months", calendar(zone_from_1583("FREQ=YEARLY;BYMONTH=3;BYYEARDAY=-280,-281;BYDAY=SU")),
         "a time-zone rule libical cannot expand cheaply"},
        {"eight days of the year", calendar(zone_from_1583("FREQ=YEARLY;UNTIL=16000101T000000Z;BYYEARDAY=1,2,3,4,5,6,7,8;BYDAY=SU")),
         "a time-zone rule libical cannot expand cheaply"},
        {"no events", calendar(""), "no Grand Prix session"},
        {"only testing", calendar(event("DTSTART:20260211T070000Z\nSUMMARY:F1: Pre-Season Testing (Bahrain)\n")), "no Grand Prix session"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        const SeasonFile file = read_season_file(c.bytes);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(refused(file), c.refused);
        EXPECT_TRUE(file.grands_prix.empty());
    }
    // Just inside the limits, the same files are read.
    EXPECT_EQ(refused(read_season_file(calendar(good_event + nested(7)))), "");
    EXPECT_EQ(refused(read_season_file(calendar(good_event + list_lines("CATEGORIES", "a", 20000)))), "");
    EXPECT_EQ(refused(read_season_file(calendar(good_event + with_parameters(16)))), "");
    // Commas that libical does not split at, escaped in text or in a
    // quoted parameter, are no list.
    std::string escaped_commas;
    for (int i = 0; i < 5; ++i) {
        escaped_commas += "DESCRIPTION:";
        for (int k = 0; k < 5000; ++k)
            escaped_commas += "a\\,";
        escaped_commas += "\nX-NOTE;X-P=\"" + std::string(5000, ',') + "\":x\n";
    }
    EXPECT_EQ(refused(read_season_file(calendar(good_event + escaped_commas))), "");
    EXPECT_EQ(
        refused(read_season_file(calendar(good_event + "DESCRIPTION:" + std::string(16 * 1024 - 12, 'x') + "\n"))),
        "");
}

// Events with a bad date, time or zone are skipped and counted; the rest of
// the file is read, and a file left with nothing says what emptied it.
TEST(SeasonFile, SkippedEvents)
{
    const auto race = [](const std::string &start) {
        return event(start + "\nSUMMARY:F1: Grand Prix (Japanese Grand Prix)\n");
    };
    struct Case {
        std::string_view what;
        std::string bad;
        Skip why;
    };
    // clang-format off
    const Case cases[] = {
        {"30 February", race("DTSTART:20260230T050000Z"), Skip::invalid_date},
        {"month 13", race("DTSTART:20261311T050000Z"), Skip::invalid_date},
        {"year 0", race("DTSTART:00001011T050000Z"), Skip::invalid_date},
        {"year 99999", race("DTSTART:999991011T050000Z"), Skip::invalid_date},
        {"hour 25", race("DTSTART:20261011T250000Z"), Skip::invalid_date},
        {"garbage", race("DTSTART:2026-10-11 05:00"), Skip::invalid_date},
        {"no time after T", race("DTSTART:20261011T"), Skip::invalid_date},
        {"all-day 31 April", race("DTSTART;VALUE=DATE:20260431"), Skip::invalid_date},
        {"a weekend of a month", event("DTSTART;VALUE=DATE:20260601\nDTEND;VALUE=DATE:20260701\nSUMMARY:Japanese Grand Prix\n"), Skip::invalid_date},
        {"a timed weekend of a month", event("DTSTART:20260601T000000Z\nDURATION:P30D\nSUMMARY:Japanese Grand Prix\n"), Skip::invalid_date},
        {"a weekend ending in 31 June", event("DTSTART;VALUE=DATE:20260629\nDTEND;VALUE=DATE:20260631\nSUMMARY:Japanese Grand Prix\n"), Skip::invalid_date},
        {"a timed start and an all-day end", event("DTSTART:20261009T000000Z\nDTEND;VALUE=DATE:20261012\nSUMMARY:Japanese Grand Prix\n"), Skip::invalid_date},
        {"no DTSTART", race("DTEND:20261011T070000Z"), Skip::no_start},
        {"a period for a start", race("DTSTART;VALUE=PERIOD:20261011T050000Z/PT2H"), Skip::invalid_date},
        {"unknown zone", race("DTSTART;TZID=Mars/Olympus_Mons:20261011T050000"), Skip::unknown_zone},
        {"a path for a zone", race("DTSTART;TZID=../../../etc/passwd:20261011T050000"), Skip::unknown_zone},
        {"an unknown Windows zone", race("DTSTART;TZID=\"Mars Standard Time\":20261011T050000"), Skip::unknown_zone},
        {"a press conference", event("DTSTART:20261008T060000Z\nSUMMARY:Japanese Grand Prix - Drivers' Press Conference\n"), Skip::no_session},
        {"a weekly session", race("DTSTART:20261011T050000Z\nRRULE:FREQ=WEEKLY;COUNT=3"), Skip::recurring},
        {"a session on given dates", race("DTSTART:20261011T050000Z\nRDATE:20261018T050000Z"), Skip::recurring},
        {"a rule libical cannot read", race("DTSTART:20261011T050000Z\nRRULE:RRULE:FREQ=WEEKLY;COUNT=3"), Skip::recurring},
        {"dates libical cannot read", race("DTSTART:20261011T050000Z\nRDATE:next Sunday"), Skip::recurring},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Skipped expected{2, {}};
        expected.by_reason[static_cast<std::size_t>(c.why)] = 1;
        testing::internal::CaptureStderr();
        const SeasonFile with_good = read_season_file(calendar(c.bad + good_event));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(refused(with_good), "");
        EXPECT_EQ(with_good.skipped, expected);
        const std::vector<FileGrandPrix> good{
            {"Japanese Grand Prix", {{utc(2026y / October / 11, 5h), Session::race}}}};
        EXPECT_EQ(with_good.grands_prix, good);
        // Alone, nothing is left to show.
        const SeasonFile alone = read_season_file(calendar(c.bad));
        EXPECT_EQ(alone.refused, Reason{Refusal::no_grand_prix_session});
        expected.events = 1;
        EXPECT_EQ(alone.skipped, expected);
    }

    // The texts say what was skipped, and what emptied a refused file.
    const std::string several = race("DTSTART:20260230T050000Z") + race("DTSTART:20261311T050000Z") +
                                race("DTSTART;TZID=Mars/Olympus_Mons:20261011T050000") +
                                race("DTEND:20261011T070000Z");
    const SeasonFile with_good = read_season_file(calendar(several + good_event));
    EXPECT_EQ(skipped(with_good),
              "4 of 5 events skipped: 2 with an invalid date, 1 with no start, 1 with an unknown time zone");
    EXPECT_EQ(japanese_skipped(with_good.skipped), "5 件のうち 4 件のイベントを飛ばしました: 日付が正しくないもの 2 "
                                                   "件、開始のないもの 1 件、タイムゾーンが不明なもの 1 件");
    EXPECT_EQ(refused(read_season_file(calendar(several))),
              "4 events: 2 with an invalid date, 1 with no start, 1 with an unknown time zone");
    const std::string zones =
        race("DTSTART;TZID=Mars/A:20261010T050000") + race("DTSTART;TZID=Mars/B:20261011T050000");
    EXPECT_EQ(skipped(read_season_file(calendar(zones + good_event))), "2 of 3 events skipped: an unknown time zone");
    EXPECT_EQ(refused(read_season_file(calendar(zones))), "2 events with an unknown time zone");
}

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "season_file_test.XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
        chmod(path_.c_str(), 0755);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

// A file's Grands Prix as local days and kinds: "Japanese Grand Prix: 10/09
// P 10/10 Q 10/11 R", then "; 1 skipped" when events were.
std::string days_and_kinds(const SeasonFile &file)
{
    std::string out;
    for (const FileGrandPrix &gp : file.grands_prix) {
        out += (out.empty() ? "" : " | ") + gp.name + ":";
        for (const FileSession &s : gp.sessions) {
            const year_month_day day = local_start(s.start).day;
            char text[16];
            std::snprintf(text, sizeof text, " %02u/%02u ", static_cast<unsigned>(day.month()),
                          static_cast<unsigned>(day.day()));
            out += text;
            out += "?PQSR"[rank(day_kind(s.session))];
        }
    }
    if (const int n = file.skipped.total())
        out += "; " + std::to_string(n) + " skipped";
    return out;
}

// Events as calendar sites, Google Calendar and Outlook write them: the
// days and kinds they give in Tokyo and in Los Angeles.
TEST(SeasonFile, EventShapesToDaysAndKinds)
{
    const std::string japan_race =
        event("UID:r\nDTSTART:20261011T050000Z\nSUMMARY:F1: Grand Prix (Japanese Grand Prix)\n");
    struct Case {
        std::string_view shape;
        std::string body;
        std::string_view tokyo;
        std::string_view los_angeles;
    };
    // clang-format off
    const Case cases[] = {
        {"a press conference on the Thursday",
         event("UID:p\nDTSTART:20261008T060000Z\nDTEND:20261008T070000Z\nSUMMARY:Japanese Grand Prix - Drivers' Press Conference\n") + japan_race,
         "Japanese Grand Prix: 10/11 R; 1 skipped", "Japanese Grand Prix: 10/10 R; 1 skipped"},
        {"a show and a walk, whatever session words they hold",
         event("UID:a/#GP17_2026_gp\nDTSTART:20261011T040000Z\nSUMMARY:F1: Pre-Race Show (Japanese Grand Prix)\n") +
         event("UID:w\nDTSTART:20261008T020000Z\nSUMMARY:Japanese Grand Prix - Course walk\n") + japan_race,
         "Japanese Grand Prix: 10/11 R; 2 skipped", "Japanese Grand Prix: 10/10 R; 2 skipped"},
        {"session words after the name",
         event("UID:1\nDTSTART:20261009T023000Z\nSUMMARY:日本GP フリー走行1\n") +
         event("UID:2\nDTSTART:20261010T060000Z\nSUMMARY:日本GP (予選)\n") +
         event("UID:3\nDTSTART:20261011T050000Z\nSUMMARY:日本GP 決勝\n"),
         "日本GP: 10/09 P 10/10 Q 10/11 R", "日本GP: 10/08 P 10/09 Q 10/10 R"},
        {"a timed weekend",
         event("UID:t\nDTSTART;TZID=Asia/Tokyo:20261009T103000\nDTEND;TZID=Asia/Tokyo:20261011T160000\nSUMMARY:Japanese Grand Prix\n"),
         "Japanese Grand Prix: 10/09 P 10/10 Q 10/11 R", "Japanese Grand Prix: 10/09 P 10/10 Q 10/11 R"},
        {"an all-day race weekend",
         event("UID:t\nDTSTART;VALUE=DATE:20261009\nDTEND;VALUE=DATE:20261012\nSUMMARY:Japanese Grand Prix - Race Weekend\n"),
         "Japanese Grand Prix: 10/09 P 10/10 Q 10/11 R", "Japanese Grand Prix: 10/09 P 10/10 Q 10/11 R"},
        {"a race past midnight",
         event("UID:v\nDTSTART;TZID=America/Los_Angeles:20261121T220000\nDTEND;TZID=America/Los_Angeles:20261122T003000\n"
               "SUMMARY:F1: Race (Las Vegas Grand Prix)\n"),
         "Las Vegas Grand Prix: 11/22 R", "Las Vegas Grand Prix: 11/21 R"},
        {"a recurring session",
         event("UID:x\nDTSTART:20261009T023000Z\nRRULE:FREQ=DAILY;COUNT=3\nSUMMARY:F1: Practice 1 (Japanese Grand Prix)\n") +
         event("UID:x\nRECURRENCE-ID:20261010T023000Z\nDTSTART:20261010T033000Z\nSUMMARY:F1: Practice 1 (Japanese Grand Prix)\n") +
         japan_race,
         "Japanese Grand Prix: 10/11 R; 2 skipped", "Japanese Grand Prix: 10/10 R; 2 skipped"},
        {"an override moving the race to Monday",
         japan_race +
         event("UID:r\nRECURRENCE-ID:20261011T050000Z\nDTSTART:20261012T050000Z\nSUMMARY:F1: Grand Prix (Japanese Grand Prix)\n"),
         "Japanese Grand Prix: 10/12 R", "Japanese Grand Prix: 10/11 R"},
        {"a session taken away by EXDATE",
         event("UID:f\nDTSTART:20261009T023000Z\nSUMMARY:F1: Practice 1 (Japanese Grand Prix)\n") +
         event("UID:r\nDTSTART:20261011T050000Z\nEXDATE:20261011T050000Z\nSUMMARY:F1: Grand Prix (Japanese Grand Prix)\n"),
         "Japanese Grand Prix: 10/09 P", "Japanese Grand Prix: 10/08 P"},
        {"copies of a UID: the highest SEQUENCE, and another session apart",
         event("UID:q\nSEQUENCE:2\nDTSTART:20261010T060000Z\nSUMMARY:F1: Qualifying (Japanese Grand Prix)\n") +
         event("UID:q\nSEQUENCE:1\nDTSTART:20261003T060000Z\nSUMMARY:F1: Qualifying (Japanese Grand Prix)\n") +
         event("UID:q\nDTSTART:20261011T050000Z\nSUMMARY:F1: Grand Prix (Japanese Grand Prix)\n"),
         "Japanese Grand Prix: 10/10 Q 10/11 R", "Japanese Grand Prix: 10/09 Q 10/10 R"},
        {"copies of a UID: the latest LAST-MODIFIED",
         event("UID:q\nLAST-MODIFIED:20260301T000000Z\nDTSTART:20261010T060000Z\nSUMMARY:F1: Qualifying (Japanese Grand Prix)\n") +
         event("UID:q\nLAST-MODIFIED:20260201T000000Z\nDTSTART:20261003T060000Z\nSUMMARY:F1: Qualifying (Japanese Grand Prix)\n"),
         "Japanese Grand Prix: 10/10 Q", "Japanese Grand Prix: 10/09 Q"},
        {"copies of a UID: the latest cancelled, the session is called off",
         event("UID:q\nSEQUENCE:1\nSTATUS:CANCELLED\nDTSTART:20261010T060000Z\nSUMMARY:F1: Qualifying (Japanese Grand Prix)\n") +
         event("UID:q\nDTSTART:20261010T060000Z\nSUMMARY:F1: Qualifying (Japanese Grand Prix)\n") + japan_race,
         "Japanese Grand Prix: 10/11 R", "Japanese Grand Prix: 10/10 R"},
        {"overrides of one series exported without it: each instance a session, its revisions one",
         event("UID:s\nRECURRENCE-ID:20261009T023000Z\nDTSTART:20261009T023000Z\nSUMMARY:F1: Practice (Japanese Grand Prix)\n") +
         event("UID:s\nRECURRENCE-ID:20261010T023000Z\nSEQUENCE:1\nDTSTART:20261010T023000Z\nSUMMARY:F1: Practice (Japanese Grand Prix)\n") +
         event("UID:s\nRECURRENCE-ID:20261010T023000Z\nDTSTART:20261003T023000Z\nSUMMARY:F1: Practice (Japanese Grand Prix)\n"),
         "Japanese Grand Prix: 10/09 P 10/10 P", "Japanese Grand Prix: 10/08 P 10/09 P"},
        {"a recurrence rule libical cannot read, written twice over",
         event("UID:x\nDTSTART:20261009T023000Z\nRRULE:RRULE:FREQ=DAILY;COUNT=3\nSUMMARY:F1: Practice (Japanese Grand Prix)\n") +
         japan_race,
         "Japanese Grand Prix: 10/11 R; 1 skipped", "Japanese Grand Prix: 10/10 R; 1 skipped"},
        {"a recurrence rule libical cannot read, misspelt, and its override",
         event("UID:x\nDTSTART:20261009T023000Z\nRRULE:FREQ=DAILY;UNTL=20261011T000000Z\nSUMMARY:F1: Practice (Japanese Grand Prix)\n") +
         event("UID:x\nRECURRENCE-ID:20261010T023000Z\nDTSTART:20261010T033000Z\nSUMMARY:F1: Practice (Japanese Grand Prix)\n") +
         japan_race,
         "Japanese Grand Prix: 10/11 R; 2 skipped", "Japanese Grand Prix: 10/10 R; 2 skipped"},
        {"zone rules at an hour and minute, the change's own (10:30 on 1 November is 15:30 UTC)",
         "BEGIN:VTIMEZONE\nTZID:Eastern\n"
         "BEGIN:DAYLIGHT\nDTSTART:19500312T020000\nTZOFFSETFROM:-0500\nTZOFFSETTO:-0400\n"
         "RRULE:FREQ=YEARLY;BYMINUTE=0;BYHOUR=2;BYDAY=2SU;BYMONTH=3\nEND:DAYLIGHT\n"
         "BEGIN:STANDARD\nDTSTART:19501105T020000\nTZOFFSETFROM:-0400\nTZOFFSETTO:-0500\n"
         "RRULE:FREQ=YEARLY;BYMINUTE=0;BYHOUR=2;BYDAY=1SU;BYMONTH=11\nEND:STANDARD\nEND:VTIMEZONE\n" +
         event("UID:e\nDTSTART;TZID=Eastern:20261101T103000\nSUMMARY:F1: Grand Prix (Canadian Grand Prix)\n"),
         "Canadian Grand Prix: 11/02 R", "Canadian Grand Prix: 11/01 R"},
        {"zone rules at an hour and minute other than their start's (23:59: 10:30 on 1 November is 14:30 UTC)",
         "BEGIN:VTIMEZONE\nTZID:Eastern\n"
         "BEGIN:DAYLIGHT\nDTSTART:16010101T000000\nTZOFFSETFROM:-0500\nTZOFFSETTO:-0400\n"
         "RRULE:FREQ=YEARLY;BYHOUR=23;BYMINUTE=59;BYDAY=2SU;BYMONTH=3\nEND:DAYLIGHT\n"
         "BEGIN:STANDARD\nDTSTART:16010101T000000\nTZOFFSETFROM:-0400\nTZOFFSETTO:-0500\n"
         "RRULE:FREQ=YEARLY;BYHOUR=23;BYMINUTE=59;BYSECOND=0;BYDAY=1SU;BYMONTH=11\nEND:STANDARD\nEND:VTIMEZONE\n" +
         event("UID:e\nDTSTART;TZID=Eastern:20261101T103000\nSUMMARY:F1: Grand Prix (Canadian Grand Prix)\n"),
         "Canadian Grand Prix: 11/01 R", "Canadian Grand Prix: 11/01 R"},
        {"a zone whose name begins with a space, as the property and the parameter write it",
         "BEGIN:VTIMEZONE\nTZID: 1\nBEGIN:STANDARD\nDTSTART:16010101T000000\nTZOFFSETFROM:+0900\nTZOFFSETTO:+0900\n"
         "END:STANDARD\nEND:VTIMEZONE\n" +
         event("UID:s\nDTSTART;TZID= 1:20261011T140000\nSUMMARY:F1: Grand Prix (Japanese Grand Prix)\n"),
         "Japanese Grand Prix: 10/11 R", "Japanese Grand Prix: 10/10 R"},
        {"an IANA zone without VTIMEZONE",
         event("UID:i\nDTSTART;TZID=Asia/Tokyo:20261011T140000\nSUMMARY:F1: Grand Prix (Japanese Grand Prix)\n"),
         "Japanese Grand Prix: 10/11 R", "Japanese Grand Prix: 10/10 R"},
        {"a Windows zone without VTIMEZONE",
         event("UID:w\nDTSTART;TZID=\"Tokyo Standard Time\":20261011T140000\nSUMMARY:F1: Grand Prix (Japanese Grand Prix)\n"),
         "Japanese Grand Prix: 10/11 R", "Japanese Grand Prix: 10/10 R"},
        {"floating times in the calendar's zone",
         "X-WR-TIMEZONE:America/Toronto\n" +
         event("UID:1\nDTSTART:20260522T123000\nSUMMARY:F1: Practice 1 (Canadian Grand Prix)\n") +
         event("UID:2\nDTSTART:20260523T160000\nSUMMARY:F1: Qualifying (Canadian Grand Prix)\n") +
         event("UID:3\nDTSTART:20260524T140000\nSUMMARY:F1: Grand Prix (Canadian Grand Prix)\n"),
         "Canadian Grand Prix: 05/23 P 05/24 Q 05/25 R", "Canadian Grand Prix: 05/22 P 05/23 Q 05/24 R"},
        {"floating times of an earlier year in the calendar's zone, defined in the file",
         "X-WR-TIMEZONE:Europe/London\n"
         "BEGIN:VTIMEZONE\nTZID:Europe/London\n"
         "BEGIN:DAYLIGHT\nTZOFFSETFROM:+0000\nTZOFFSETTO:+0100\nDTSTART:19700329T010000\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\nEND:DAYLIGHT\n"
         "BEGIN:STANDARD\nTZOFFSETFROM:+0100\nTZOFFSETTO:+0000\nDTSTART:19701025T020000\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\nEND:STANDARD\n"
         "END:VTIMEZONE\n" +
         event("UID:b\nDTSTART:20240707T150000\nSUMMARY:F1: Grand Prix (British Grand Prix)\n"),
         "British Grand Prix: 07/07 R", "British Grand Prix: 07/07 R"},
        {"the same name on back-to-back weekends, with no key in the UIDs",
         event("UID:1\nDTSTART:20270702T113000Z\nSUMMARY:FORMULA 1 GROSSER PREIS VON ÖSTERREICH 2027 - Practice 1\n") +
         event("UID:2\nDTSTART:20270703T140000Z\nSUMMARY:FORMULA 1 GROSSER PREIS VON ÖSTERREICH 2027 - Qualifying\n") +
         event("UID:3\nDTSTART:20270704T130000Z\nSUMMARY:FORMULA 1 GROSSER PREIS VON ÖSTERREICH 2027 - Race\n") +
         event("UID:4\nDTSTART:20270709T113000Z\nSUMMARY:FORMULA 1 GROSSER PREIS VON ÖSTERREICH 2027 - Practice 1\n") +
         event("UID:5\nDTSTART:20270710T140000Z\nSUMMARY:FORMULA 1 GROSSER PREIS VON ÖSTERREICH 2027 - Qualifying\n") +
         event("UID:6\nDTSTART:20270711T130000Z\nSUMMARY:FORMULA 1 GROSSER PREIS VON ÖSTERREICH 2027 - Race\n"),
         "GROSSER PREIS VON ÖSTERREICH: 07/02 P 07/03 Q 07/04 R | GROSSER PREIS VON ÖSTERREICH: 07/09 P 07/10 Q 07/11 R",
         "GROSSER PREIS VON ÖSTERREICH: 07/02 P 07/03 Q 07/04 R | GROSSER PREIS VON ÖSTERREICH: 07/09 P 07/10 Q 07/11 R"},
        {"the same name a year later, with no key in the UIDs",
         event("UID:1\nDTSTART:20261011T050000Z\nSUMMARY:Japanese Grand Prix - Race\n") +
         event("UID:2\nDTSTART:20270404T050000Z\nSUMMARY:Japanese Grand Prix - Race\n"),
         "Japanese Grand Prix: 10/11 R | Japanese Grand Prix: 04/04 R",
         "Japanese Grand Prix: 10/10 R | Japanese Grand Prix: 04/03 R"},
        {"one Grand Prix under two keys",
         event("UID:a/#GP17_2026_fp1\nDTSTART:20261009T023000Z\nSUMMARY:F1: FP1 (Japanese Grand Prix)\n") +
         event("UID:a/#GP17_2026_qualifying\nDTSTART:20261010T060000Z\nSUMMARY:F1: Qualifying (Japanese Grand Prix)\n") +
         event("UID:b\nDTSTART:20261011T050000Z\nSUMMARY:FORMULA 1 LENOVO JAPANESE GRAND PRIX 2026 - Race\n"),
         "Japanese Grand Prix: 10/09 P 10/10 Q 10/11 R", "Japanese Grand Prix: 10/08 P 10/09 Q 10/10 R"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shape);
        const SeasonFile file = read_season_file(calendar(c.body));
        for (const auto &[tz, expected] :
             {std::pair{"Asia/Tokyo", c.tokyo}, std::pair{"America/Los_Angeles", c.los_angeles}}) {
            SCOPED_TRACE(tz);
            const tests::Zone zone(tz);
            EXPECT_EQ(days_and_kinds(file), expected);
        }
    }
}

// A weekend-long event beside the sessions of its Grand Prix in the same
// file adds nothing: the sessions give the days and times. A race on
// Sunday afternoon in Montreal is on Monday in Tokyo, and London lists
// each session once.
TEST(SeasonFile, WeekendBesideItsSessionsAddsNothing)
{
    const std::string sessions =
        event("UID:1\nDTSTART:20260522T173000Z\nSUMMARY:F1: Practice 1 (Canadian Grand Prix)\n") +
        event("UID:2\nDTSTART:20260523T200000Z\nSUMMARY:F1: Qualifying (Canadian Grand Prix)\n") +
        event("UID:3\nDTSTART:20260524T180000Z\nSUMMARY:F1: Grand Prix (Canadian Grand Prix)\n");
    const std::string weekend = event("UID:w\nDTSTART;VALUE=DATE:20260522\nDTEND;VALUE=DATE:20260525\n"
                                      "SUMMARY:Canadian Grand Prix - Race Weekend\n");
    struct Case {
        const char *zone;
        std::string_view days;
    };
    const Case cases[] = {
        {"Asia/Tokyo", "Canadian Grand Prix: 05/23 P 05/24 Q 05/25 R"},
        {"Europe/London", "Canadian Grand Prix: 05/22 P 05/23 Q 05/24 R"},
        {"America/Los_Angeles", "Canadian Grand Prix: 05/22 P 05/23 Q 05/24 R"},
    };
    // Before the sessions or after them; the weekend alone keeps its days.
    for (const std::string &body : {weekend + sessions, sessions + weekend}) {
        const SeasonFile file = read_season_file(calendar(body));
        for (const Case &c : cases) {
            SCOPED_TRACE(c.zone);
            const tests::Zone zone(c.zone);
            EXPECT_EQ(days_and_kinds(file), c.days);
        }
    }
    const tests::Zone zone("Asia/Tokyo");
    EXPECT_EQ(days_and_kinds(read_season_file(calendar(weekend))), "Canadian Grand Prix: 05/22 P 05/23 Q 05/24 R");
}

// The words and names fan-made feeds write, one event each: the Grand Prix
// and session they give, the name shown for it, and the day in Tokyo and in
// Los Angeles. Events of other series and events that are no session are
// skipped and counted.
TEST(SeasonFile, FanWordsToDaysAndKinds)
{
    struct Case {
        std::string_view summary;
        std::string_view uid; // empty: a plain one
        std::string_view start;
        Session session; // none: skipped
        std::string_view shown;
        std::string_view tokyo;
        std::string_view los_angeles;
    };
    constexpr std::string_view friday = "20261009T023000Z", saturday = "20261010T060000Z",
                               sunday = "20261011T050000Z";
    // clang-format off
    const Case cases[] = {
        // The session before the name.
        {"F1 FP1 Japanese Grand Prix", "", friday, Session::practice1, "日本ＧＰ", "Japanese Grand Prix: 10/09 P", "Japanese Grand Prix: 10/08 P"},
        {"F1 Qualifying Japanese Grand Prix", "", saturday, Session::qualifying, "日本ＧＰ", "Japanese Grand Prix: 10/10 Q", "Japanese Grand Prix: 10/09 Q"},
        {"予選 日本GP", "", saturday, Session::qualifying, "日本ＧＰ", "日本GP: 10/10 Q", "日本GP: 10/09 Q"},
        {"フリー走行1 日本GP", "", friday, Session::practice1, "日本ＧＰ", "日本GP: 10/09 P", "日本GP: 10/08 P"},
        {"FP1 | Japanese Grand Prix", "", friday, Session::practice1, "日本ＧＰ", "Japanese Grand Prix: 10/09 P", "Japanese Grand Prix: 10/08 P"},
        {"Japanese Grand Prix FP 1", "", friday, Session::practice1, "日本ＧＰ", "Japanese Grand Prix: 10/09 P", "Japanese Grand Prix: 10/08 P"},
        {"Free Practice 2 Japanese Grand Prix", "", friday, Session::practice2, "日本ＧＰ", "Japanese Grand Prix: 10/09 P", "Japanese Grand Prix: 10/08 P"},
        // Short and older words.
        {"Japanese Grand Prix - Quali", "", saturday, Session::qualifying, "日本ＧＰ", "Japanese Grand Prix: 10/10 Q", "Japanese Grand Prix: 10/09 Q"},
        {"Japanese Grand Prix - Sprint Quali", "", friday, Session::sprint_qualifying, "日本ＧＰ", "Japanese Grand Prix: 10/09 Q", "Japanese Grand Prix: 10/08 Q"},
        {"Japanese Grand Prix - Sprint Shootout", "", friday, Session::sprint_qualifying, "日本ＧＰ", "Japanese Grand Prix: 10/09 Q", "Japanese Grand Prix: 10/08 Q"},
        {"日本GP スプリント・シュートアウト", "", friday, Session::sprint_qualifying, "日本ＧＰ", "日本GP: 10/09 Q", "日本GP: 10/08 Q"},
        {"Japanese Grand Prix - Sprint Qualifying", "", friday, Session::sprint_qualifying, "日本ＧＰ", "Japanese Grand Prix: 10/09 Q", "Japanese Grand Prix: 10/08 Q"},
        {"Japanese Grand Prix - SQ", "", friday, Session::sprint_qualifying, "日本ＧＰ", "Japanese Grand Prix: 10/09 Q", "Japanese Grand Prix: 10/08 Q"},
        {"Japanese Grand Prix - Sprint", "", saturday, Session::sprint, "日本ＧＰ", "Japanese Grand Prix: 10/10 S", "Japanese Grand Prix: 10/09 S"},
        // A status or a place in brackets at the end.
        {"Japanese Grand Prix - Race (TBC)", "", sunday, Session::race, "日本ＧＰ", "Japanese Grand Prix: 10/11 R", "Japanese Grand Prix: 10/10 R"},
        {"Japanese Grand Prix - Race (Suzuka)", "", sunday, Session::race, "日本ＧＰ", "Japanese Grand Prix: 10/11 R", "Japanese Grand Prix: 10/10 R"},
        {"日本GP 決勝 (鈴鹿)", "", sunday, Session::race, "日本ＧＰ", "日本GP: 10/11 R", "日本GP: 10/10 R"},
        // Names with brackets inside, each its own Grand Prix.
        {"Steiermark (Austrian) Grand Prix", "", "20200712T131000Z", Session::race, "シュタイアーマルクＧＰ", "Steiermark (Austrian) Grand Prix: 07/12 R", "Steiermark (Austrian) Grand Prix: 07/12 R"},
        {"70th Anniversary (British) Grand Prix", "", "20200809T131000Z", Session::race, "７０周年記念ＧＰ", "70th Anniversary (British) Grand Prix: 08/09 R", "70th Anniversary (British) Grand Prix: 08/09 R"},
        {"Sakhir Grand Prix (Bahrain)", "", "20201206T171000Z", Session::race, "サクヒールＧＰ", "Sakhir Grand Prix: 12/07 R", "Sakhir Grand Prix: 12/06 R"},
        {"F1: Qualifying (Sakhir Grand Prix (Bahrain))", "", "20201205T170000Z", Session::qualifying, "サクヒールＧＰ", "Sakhir Grand Prix: 12/06 Q", "Sakhir Grand Prix: 12/05 Q"},
        // A round, a year or the series before it all, in Japanese.
        {"F1 第3戦 日本GP フリー走行1", "", friday, Session::practice1, "日本ＧＰ", "日本GP: 10/09 P", "日本GP: 10/08 P"},
        {"2026 F1日本グランプリ 決勝", "", sunday, Session::race, "日本ＧＰ", "日本グランプリ: 10/11 R", "日本グランプリ: 10/10 R"},
        {"Round 17: Japanese Grand Prix - Race", "", sunday, Session::race, "日本ＧＰ", "Japanese Grand Prix: 10/11 R", "Japanese Grand Prix: 10/10 R"},
        // A UID that names something other than a session; the name alone
        // with no such part is the race.
        {"Japanese Grand Prix", "http://2026.example.org/#GP17_2026_trackwalk", "20261008T020000Z", Session::none, "", "; 1 skipped", "; 1 skipped"},
        {"Japanese Grand Prix", "", sunday, Session::race, "日本ＧＰ", "Japanese Grand Prix: 10/11 R", "Japanese Grand Prix: 10/10 R"},
        {"Track walk", "http://2026.example.org/#GP17_2026_trackwalk", "20261008T020000Z", Session::none, "", "; 1 skipped", "; 1 skipped"},
        // Words of a Grand Prix that give none of its sessions: counted.
        {"Japanese Grand Prix (Day 1)", "", friday, Session::none, "", "; 1 skipped", "; 1 skipped"},
        // Other series in combined feeds.
        {"F2: Sprint Race (Bahrain Grand Prix)", "", "20260328T143000Z", Session::none, "", "; 1 skipped", "; 1 skipped"},
        {"F3: Feature Race (Japanese Grand Prix)", "", sunday, Session::none, "", "; 1 skipped", "; 1 skipped"},
        {"Formula 2 - Japanese Grand Prix - Race", "", sunday, Session::none, "", "; 1 skipped", "; 1 skipped"},
        {"F1 Academy: Race 1 (Japanese Grand Prix)", "", saturday, Session::none, "", "; 1 skipped", "; 1 skipped"},
        {"Porsche Supercup: Race (Monaco Grand Prix)", "", "20260607T081000Z", Session::none, "", "; 1 skipped", "; 1 skipped"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.summary);
        const SeasonFile file =
            read_season_file(calendar(event("UID:" + std::string(c.uid.empty() ? "plain" : c.uid) + "\nDTSTART:" +
                                            std::string(c.start) + "\nSUMMARY:" + std::string(c.summary) + "\n")));
        if (c.session == Session::none) {
            EXPECT_TRUE(file.grands_prix.empty());
        } else {
            ASSERT_EQ(file.grands_prix.size(), 1u);
            EXPECT_EQ(file.grands_prix[0].sessions.at(0).session, c.session);
            EXPECT_EQ(shown_grand_prix_name(file.grands_prix[0].name).full, c.shown);
        }
        for (const auto &[tz, expected] :
             {std::pair{"Asia/Tokyo", c.tokyo}, std::pair{"America/Los_Angeles", c.los_angeles}}) {
            SCOPED_TRACE(tz);
            const tests::Zone zone(tz);
            EXPECT_EQ(days_and_kinds(file), expected);
        }
    }
}

// Zones the file names without defining them: the system's, by IANA or
// Windows name; a Windows name ICU gives an old name for (Asia/Calcutta,
// Europe/Kiev, which Debian 13 keeps only in tzdata-legacy) still finds its
// zone; at most 16 a file are looked up.
TEST(SeasonFile, ZonesTheFileDoesNotDefine)
{
    const auto race_at = [](const std::string &tzid, const std::string &time) {
        return event("DTSTART;TZID=" + tzid + ":" + time + "\nSUMMARY:F1: Grand Prix (Japanese Grand Prix)\n");
    };
    struct Case {
        std::string tzid;
        std::string time;
        sys_seconds utc_time;
    };
    // clang-format off
    const Case cases[] = {
        {"Asia/Tokyo", "20261011T140000", sys_days{2026y / October / 11} + 5h},
        {"Europe/Paris", "20300707T150000", sys_days{2030y / July / 7} + 13h},
        {"\"Tokyo Standard Time\"", "20261011T140000", sys_days{2026y / October / 11} + 5h},
        {"\"India Standard Time\"", "20300707T150000", sys_days{2030y / July / 7} + 9h + 30min},
        {"\"FLE Standard Time\"", "20300707T150000", sys_days{2030y / July / 7} + 12h},
        {"Asia/Calcutta", "20300707T150000", sys_days{2030y / July / 7} + 9h + 30min},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tzid);
        const SeasonFile file = read_season_file(calendar(race_at(c.tzid, c.time)));
        ASSERT_EQ(refused(file), "");
        ASSERT_EQ(file.grands_prix.size(), 1u);
        EXPECT_EQ(file.grands_prix[0].sessions, (std::vector<FileSession>{{{true, c.utc_time, {}}, Session::race}}));
    }

    // Seventeen zones: the seventeenth is not looked up.
    const char *names[] = {"Asia/Tokyo",          "Europe/Paris",      "Europe/London",       "America/New_York",
                           "Asia/Dubai",          "Asia/Shanghai",     "Asia/Singapore",      "Europe/Madrid",
                           "Europe/Rome",         "Europe/Vienna",     "Europe/Monaco",       "Europe/Budapest",
                           "Australia/Melbourne", "America/Sao_Paulo", "America/Mexico_City", "Asia/Baku",
                           "Asia/Qatar"};
    std::string body;
    for (const char *name : names)
        body += race_at(name, "20261011T140000");
    const SeasonFile many = read_season_file(calendar(body));
    EXPECT_EQ(many.skipped.by_reason[static_cast<std::size_t>(Skip::too_many_zones)], 1);
    EXPECT_EQ(many.skipped.total(), 1);
}

// A zone name reaches the file system through libical: only a name of the
// zone database's shape is looked up, so no path outside it is opened and
// no FIFO waited on.
TEST(SeasonFile, ZoneNamesNeverReachOtherFiles)
{
    TempFolder tmp;
    ASSERT_FALSE(tmp.path().empty());
    const fs::path fifo = tmp.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0)
        GTEST_SKIP() << "needs an inotify instance to see which files are opened, and the user has none left: "
                     << std::strerror(errno);
    ASSERT_GE(inotify_add_watch(watch, tmp.path().c_str(), IN_OPEN), 0);
    const std::string up = "../../../../../../../..";
    for (const std::string &tzid :
         {up + "/etc/passwd", up + fifo.string(), fifo.string(), std::string("Asia/../../../etc/passwd")}) {
        SCOPED_TRACE(tzid);
        const SeasonFile file = read_season_file(calendar(event("DTSTART;TZID=\"" + tzid +
                                                                "\":20261011T140000\n"
                                                                "SUMMARY:F1: Grand Prix (Japanese Grand Prix)\n")));
        EXPECT_EQ(file.skipped.by_reason[static_cast<std::size_t>(Skip::unknown_zone)], 1);
    }
    char buffer[4096];
    EXPECT_LT(read(watch, buffer, sizeof buffer), 0); // nothing in the folder was opened
    close(watch);
}

// What stands at the path is refused without blocking when it is not a
// readable regular file of a sane size.
TEST(SeasonFile, WhatStandsAtThePath)
{
    TempFolder tmp;
    ASSERT_FALSE(tmp.path().empty());
    const fs::path fifo = tmp.path() / "fifo.ics";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const fs::path folder = tmp.path() / "x.ics";
    fs::create_directory(folder);
    const fs::path loop = tmp.path() / "loop.ics";
    fs::create_symlink(loop, loop);
    const fs::path big = tmp.path() / "big.ics";
    std::ofstream(big) << "BEGIN:VCALENDAR\r\n";
    fs::resize_file(big, max_season_file_bytes + 1);
    const fs::path link = tmp.path() / "link.ics";
    fs::create_symlink(fixtures / "utc_2026.ics", link);

    struct Case {
        std::string_view what;
        fs::path path;
        std::string refused;
    };
    const Case cases[] = {
        {"a FIFO", fifo, "not a regular file"},
        {"a device", "/dev/null", "not a regular file"},
        {"a folder", folder, "not a regular file"},
        {"a symlink loop", loop, std::string("cannot be read: ") + std::strerror(ELOOP)},
        {"nothing", tmp.path() / "missing.ics", std::string("cannot be read: ") + std::strerror(ENOENT)},
        {"over 1 MiB", big, "over 1 MiB"},
        {"a link to a season", link, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(refused(read_season_file_at(c.path)), c.refused);
    }
}

// Opening a device can act on it, so what is not a regular file is never
// opened, even through a link. A FIFO stands in for the device: the kernel
// reports each open of it.
TEST(SeasonFile, OnlyARegularFileIsOpened)
{
    TempFolder tmp;
    ASSERT_FALSE(tmp.path().empty());
    const fs::path fifo = tmp.path() / "fifo.ics";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const fs::path link = tmp.path() / "link.ics";
    fs::create_symlink(fifo, link);
    const fs::path season = tmp.path() / "season.ics";
    fs::copy_file(fixtures / "utc_2026.ics", season);

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0)
        GTEST_SKIP() << "needs an inotify instance to see which files are opened, and the user has none left: "
                     << std::strerror(errno);
    ASSERT_GE(inotify_add_watch(watch, tmp.path().c_str(), IN_OPEN), 0);
    const auto opened = [&] {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(at);
                names.push_back(e->len ? e->name : "");
                at += sizeof(inotify_event) + e->len;
            }
        }
        return names;
    };

    EXPECT_EQ(refused(read_season_file_at(fifo)), "not a regular file");
    EXPECT_EQ(refused(read_season_file_at(link)), "not a regular file");
    EXPECT_EQ(opened(), std::vector<std::string>{});
    // The watch sees the opens that do happen.
    EXPECT_EQ(refused(read_season_file_at(season)), "");
    EXPECT_EQ(opened(), std::vector<std::string>{"season.ics"});
    close(watch);
}

TEST(SeasonFile, UnreadableFile)
{
    TempFolder tmp;
    ASSERT_FALSE(tmp.path().empty());
    const fs::path path = tmp.path() / "private.ics";
    fs::copy_file(fixtures / "utc_2026.ics", path);
    chmod(path.c_str(), 0600);
    const std::string report = as_nobody([&] {
        const std::string why = refused(read_season_file_at(path));
        const std::string expected = std::string("cannot be read: ") + std::strerror(EACCES);
        return why == expected ? std::string() : "refused \"" + why + "\", not \"" + expected + "\"";
    });
    EXPECT_EQ(report, "");
}

} // namespace
} // namespace toriv
