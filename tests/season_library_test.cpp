// Where season files are found, which file shows each Grand Prix, what is
// said about a bad one and when, and the cache that spares reading them
// again.
#include "seasons/season_library.h"
#include "seasons/season_store.h"
#include "tests/lib/in_child.h"
#include "tests/lib/time_zone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace toriv {
namespace {

using namespace std::chrono;
namespace fs = std::filesystem;

std::string ics_date(year_month_day d)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                  static_cast<unsigned>(d.day()));
    return text;
}

// One all-day weekend from Friday to Sunday for each Grand Prix, so that no
// time zone matters.
struct Weekend {
    year_month_day friday;
    std::string name;
};

std::string weekends_file(const std::vector<Weekend> &weekends)
{
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n";
    for (const Weekend &w : weekends) {
        text += "BEGIN:VEVENT\r\nUID:" + ics_date(w.friday) +
                "@test\r\nDTSTAMP:20260101T000000Z\r\n"
                "DTSTART;VALUE=DATE:" +
                ics_date(w.friday) +
                "\r\nDTEND;VALUE=DATE:" + ics_date(year_month_day{sys_days{w.friday} + days{3}}) +
                "\r\nSUMMARY:" + w.name + "\r\nEND:VEVENT\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}

std::string weekend_file(year_month_day friday, std::string name)
{
    return weekends_file({{friday, std::move(name)}});
}

class SeasonLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("season_library_test." + std::to_string(::getpid()) + "." +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        user_ = root_ / "user";
        system_ = root_ / "system";
        fs::create_directories(user_);
        fs::create_directories(system_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Writes a file and gives it a modification time, seconds from a fixed
    // moment, so that "modified last" does not hang on the clock.
    void put(const fs::path &path, const std::string &text, int age_seconds = 0)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(1000 + age_seconds));
    }

    SeasonLibrary library(fs::path cache = {})
    {
        return SeasonLibrary({user_, system_}, std::move(cache),
                             [this](const std::string &line) { reports_.push_back(line); });
    }

    fs::path root_, user_, system_;
    std::vector<std::string> reports_;
};

TEST(SeasonFolders, FromTheEnvironmentAndBesideTheProgram)
{
    struct Case {
        const char *name;
        const char *home, *data_home, *data_dirs, *cache_home;
        std::vector<fs::path> folders;
        fs::path cache;
        fs::path exe_dir = {};
    };
    const Case cases[] = {
        {"defaults",
         "/home/u",
         nullptr,
         nullptr,
         nullptr,
         {"/home/u/.local/share/toriv/seasons", "/usr/local/share/toriv/seasons", "/usr/share/toriv/seasons"},
         "/home/u/.cache/toriv/seasons.cache"},
        {"XDG folders",
         "/home/u",
         "/data",
         "/opt/share:/usr/share",
         "/cache",
         {"/data/toriv/seasons", "/opt/share/toriv/seasons", "/usr/share/toriv/seasons"},
         "/cache/toriv/seasons.cache"},
        {"relative and repeated folders ignored",
         "/home/u",
         "data",
         "rel:/usr/share:/usr/share",
         "cache",
         {"/home/u/.local/share/toriv/seasons", "/usr/share/toriv/seasons"},
         "/home/u/.cache/toriv/seasons.cache"},
        {"no home", nullptr, nullptr, "/usr/share", nullptr, {"/usr/share/toriv/seasons"}, {}},
        {"build tree: after the user's, before the system's",
         "/home/u",
         nullptr,
         nullptr,
         nullptr,
         {"/home/u/.local/share/toriv/seasons", "/home/u/toriv/build/dev/share/toriv/seasons",
          "/home/u/toriv/build/share/toriv/seasons", "/usr/local/share/toriv/seasons", "/usr/share/toriv/seasons"},
         "/home/u/.cache/toriv/seasons.cache",
         "/home/u/toriv/build/dev"},
        {"relocated install, a trailing slash",
         "/home/u",
         nullptr,
         "/usr/share",
         nullptr,
         {"/home/u/.local/share/toriv/seasons", "/opt/toriv/bin/share/toriv/seasons",
          "/opt/toriv/share/toriv/seasons", "/usr/share/toriv/seasons"},
         "/home/u/.cache/toriv/seasons.cache",
         "/opt/toriv/bin/"},
        {"installed: /usr/bin/../share named once",
         "/home/u",
         nullptr,
         "/usr/share",
         nullptr,
         {"/home/u/.local/share/toriv/seasons", "/usr/bin/share/toriv/seasons", "/usr/share/toriv/seasons"},
         "/home/u/.cache/toriv/seasons.cache",
         "/usr/bin"},
        {"relative program folder ignored",
         "/home/u",
         nullptr,
         "/usr/share",
         nullptr,
         {"/home/u/.local/share/toriv/seasons", "/usr/share/toriv/seasons"},
         "/home/u/.cache/toriv/seasons.cache",
         "build/dev"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto set = [](const char *var, const char *value) {
            if (value)
                setenv(var, value, 1);
            else
                unsetenv(var);
        };
        set("HOME", c.home);
        set("XDG_DATA_HOME", c.data_home);
        set("XDG_DATA_DIRS", c.data_dirs);
        set("XDG_CACHE_HOME", c.cache_home);
        EXPECT_EQ(default_season_folders(c.exe_dir), c.folders);
        EXPECT_EQ(default_season_cache(), c.cache);
    }
}

// The user's folder ranks above the system's; within a folder the file
// modified last ranks first, whatever its name, and wins the Grand Prix it
// shares with the others; only ".ics" files, in any case.
TEST_F(SeasonLibraryTest, EachYearFromTheFirstFolderAndTheNewestFile)
{
    put(system_ / "2026.ics", weekend_file(2026y / October / 2, "Japanese Grand Prix"), 300);
    put(system_ / "2027.ics", weekend_file(2027y / April / 2, "Japanese Grand Prix"), 200);
    put(user_ / "calendar.ics", weekend_file(2026y / October / 9, "Japanese Grand Prix"), 100);
    put(user_ / "calendar (1).ICS", weekend_file(2026y / October / 16, "Japanese Grand Prix"), 50);
    put(user_ / "notes.txt", weekend_file(2026y / November / 6, "Brazilian Grand Prix"));

    auto lib = library();
    const Seasons seasons = lib.load();
    EXPECT_EQ(seasons.kind_on(sys_days{2026y / October / 18}), DayKind::race);
    EXPECT_EQ(seasons.kind_on(sys_days{2026y / October / 11}), DayKind::none);
    EXPECT_EQ(seasons.kind_on(sys_days{2026y / October / 4}), DayKind::none);
    EXPECT_EQ(seasons.kind_on(sys_days{2027y / April / 4}), DayKind::race);
    EXPECT_EQ(seasons.kind_on(sys_days{2026y / November / 8}), DayKind::none);
    std::vector<fs::path> ranked;
    for (const FoundSeasonFile &found : list_season_files(std::vector{user_, system_}))
        ranked.push_back(found.path);
    EXPECT_EQ(ranked, (std::vector<fs::path>{user_ / "calendar (1).ICS", user_ / "calendar.ics", system_ / "2027.ics",
                                             system_ / "2026.ics"}));

    // The older file brought up to date wins again.
    put(user_ / "calendar.ics", weekend_file(2026y / October / 23, "Japanese Grand Prix"), 10);
    EXPECT_EQ(lib.load().kind_on(sys_days{2026y / October / 25}), DayKind::race);
    EXPECT_TRUE(reports_.empty());
}

// A season file's name ends in ".ics" in any case, whatever the locale: in
// Turkish the C library lowers 'I' to a dotless i, which is not ASCII. Each
// locale runs in a child process, since the locale is the process's own.
TEST(SeasonFileNames, AnyCaseInAnyLocale)
{
    struct Name {
        const char *name;
        Reason refused;
    };
    const Name names[] = {
        {"2026.ICS", {}},
        {"calendar (1).Ics", {}},
        {"2026.ics", {}},
        {"2026.VCS", {Refusal::vcalendar_file}},
        {"2026.txt", {Refusal::not_ics_name}},
        {"ICS", {Refusal::not_ics_name}},
    };
    std::vector<std::string> missing;
    for (const char *locale : {"C.UTF-8", "tr_TR.UTF-8"}) {
        SCOPED_TRACE(locale);
        const std::string report = test_support::in_child([&]() -> std::string {
            if (!std::setlocale(LC_ALL, locale))
                return "no locale";
            std::string wrong;
            for (const Name &n : names) {
                if (is_season_file_name(n.name) != n.refused.empty())
                    wrong += std::string(n.name) + " is taken wrongly for a season file; ";
                if (refused_by_name(n.name) != n.refused)
                    wrong += std::string(n.name) + " is refused for another reason; ";
            }
            return wrong;
        });
        if (report == "no locale")
            missing.emplace_back(locale);
        else
            EXPECT_EQ(report, "");
    }
    if (!missing.empty())
        GTEST_SKIP() << "the system has no " << missing.front()
                     << " locale (localedef -i tr_TR -f UTF-8 tr_TR.UTF-8 makes it); the other locales passed";
}

// The shipped 2026 season cut into its events, to make the feeds that fans
// download from it: the races alone, some Grands Prix, the sessions from a
// date on.
struct Calendar {
    std::string head;                // up to the first event
    std::vector<std::string> events; // each with its BEGIN and END lines
};

Calendar shipped_2026()
{
    std::ifstream in(fs::path(TORIV_SHIPPED_SEASONS) / "2026.ics", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    Calendar calendar;
    std::size_t at = text.find("BEGIN:VEVENT");
    calendar.head = text.substr(0, at);
    while (at != std::string::npos) {
        const std::size_t end = text.find("END:VEVENT\r\n", at) + 12;
        calendar.events.push_back(text.substr(at, end - at));
        at = text.find("BEGIN:VEVENT", end);
    }
    return calendar;
}

// The value of an event's line "NAME:value".
std::string value_of(const std::string &event, std::string_view name)
{
    const std::size_t at = event.find("\r\n" + std::string(name) + ":");
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + name.size() + 3;
    return event.substr(from, event.find("\r\n", from) - from);
}

bool of_grand_prix(const std::string &event, std::string_view name)
{
    return value_of(event, "SUMMARY").ends_with("(" + std::string(name) + " Grand Prix)");
}

std::string calendar_of(const Calendar &c, const std::vector<std::string> &events)
{
    std::string text = c.head;
    for (const std::string &e : events)
        text += e;
    return text + "END:VCALENDAR\r\n";
}

// The shipped season's events that pass a test, as a file.
template <typename Keep>
std::string feed(const Calendar &c, Keep keep)
{
    std::vector<std::string> kept;
    std::ranges::copy_if(c.events, std::back_inserter(kept), keep);
    return calendar_of(c, kept);
}

// An event some days later; its times are "yyyymmddThhmmssZ".
std::string later(std::string event, int by_days)
{
    for (const char *name : {"\r\nDTSTART:", "\r\nDTEND:"}) {
        const std::size_t at = event.find(name) + std::strlen(name);
        int y = 0;
        unsigned m = 0, d = 0;
        std::sscanf(event.c_str() + at, "%4d%2u%2u", &y, &m, &d);
        event.replace(at, 8, ics_date(year_month_day{sys_days{year{y} / month{m} / day{d}} + days{by_days}}));
    }
    return event;
}

std::string replaced(std::string text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// What the seasons show, a line each: every Grand Prix with its days and the
// name it is shown by, then every day with its kind and its sessions.
std::vector<std::string> picture(const Seasons &seasons)
{
    auto date = [](sys_days d) { return ics_date(year_month_day{d}); };
    std::vector<std::string> lines;
    std::optional<sys_days> from, to;
    for (std::size_t i = 0; i < seasons.grands_prix().size(); ++i) {
        const GrandPrixDays &gp = seasons.grands_prix()[i];
        lines.push_back(date(gp.first) + ".." + date(gp.last) + " " + gp.name + " " + seasons.shown_name(i));
        from = from ? std::min(*from, gp.first) : gp.first;
        to = to ? std::max(*to, gp.last) : gp.last;
    }
    for (sys_days d = from.value_or(sys_days{}); from && d <= *to; d += days{1}) {
        if (seasons.kind_on(d) == DayKind::none && seasons.sessions_on(d).empty())
            continue;
        std::string line = date(d) + " day kind " + std::to_string(static_cast<int>(seasons.kind_on(d))) + ":";
        for (const DaySession &s : seasons.sessions_on(d)) {
            line += " " + std::to_string(static_cast<int>(s.session)) + "@" +
                    (s.timed ? std::to_string(s.time.count()) : "day") + " " +
                    seasons.grands_prix()[s.grand_prix].name + ",";
        }
        lines.push_back(line);
    }
    return lines;
}

// Which file shows each Grand Prix: the user's folder above the system's,
// the newest file of a folder first. Each case gives the one file that,
// alone, shows what its folders must show, in Tokyo and in Los Angeles:
// each Grand Prix with its days and every session with its local time.
TEST_F(SeasonLibraryTest, WhichFileShowsEachGrandPrix)
{
    // Weekends from Friday to Sunday, all-day, the same in every zone.
    // A season of eight, March to October 2026.
    const std::string season = weekends_file({{2026y / March / 6, "Australian Grand Prix"},
                                              {2026y / March / 13, "Chinese Grand Prix"},
                                              {2026y / May / 1, "Miami Grand Prix"},
                                              {2026y / May / 22, "Canadian Grand Prix"},
                                              {2026y / June / 5, "Monaco Grand Prix"},
                                              {2026y / July / 3, "British Grand Prix"},
                                              {2026y / September / 4, "Italian Grand Prix"},
                                              {2026y / October / 9, "Japanese Grand Prix"}});
    // The coming races of the same season as a feed gives them in April,
    // without Canada (cancelled) and with Japan a week early.
    const std::string coming = weekends_file({{2026y / May / 1, "Miami Grand Prix"},
                                              {2026y / June / 5, "Monaco Grand Prix"},
                                              {2026y / July / 3, "British Grand Prix"},
                                              {2026y / September / 4, "Italian Grand Prix"},
                                              {2026y / October / 2, "Japanese Grand Prix"}});
    const std::string japan_moved = weekend_file(2026y / October / 2, "Japanese Grand Prix");
    const std::string vegas = weekend_file(2026y / November / 20, "Las Vegas Grand Prix");
    const std::string japan_2027 = weekend_file(2027y / April / 2, "Japanese Grand Prix");

    const std::vector<std::string> whole_season{"2026-03-06 Australian Grand Prix", "2026-03-13 Chinese Grand Prix",
                                                "2026-05-01 Miami Grand Prix",      "2026-05-22 Canadian Grand Prix",
                                                "2026-06-05 Monaco Grand Prix",     "2026-07-03 British Grand Prix",
                                                "2026-09-04 Italian Grand Prix",    "2026-10-09 Japanese Grand Prix"};
    // The weekends "yyyy-mm-dd name" as one file, with changes: "-X" takes
    // X out, "+X" puts it in.
    auto with = [&](std::vector<std::string> shown, std::initializer_list<std::string> changes = {}) {
        for (const std::string &change : changes) {
            if (change[0] == '-')
                std::erase(shown, change.substr(1));
            else
                shown.push_back(change.substr(1));
        }
        std::vector<Weekend> weekends;
        for (const std::string &w : shown) {
            weekends.push_back(
                {year{std::stoi(w.substr(0, 4))} / std::stoi(w.substr(5, 2)) / std::stoi(w.substr(8, 2)),
                 w.substr(11)});
        }
        return weekends_file(weekends);
    };

    // Timed sessions: the shipped 2026 season (23 Grands Prix, six of them
    // sprint weekends) and feeds made of it.
    const Calendar shipped = shipped_2026();
    const std::string shipped_season = calendar_of(shipped, shipped.events);
    const std::string races = feed(shipped, [](const std::string &e) { return value_of(e, "UID").ends_with("_gp"); });
    std::vector<std::string> sprint_weekends;
    for (const std::string &e : shipped.events) {
        if (value_of(e, "UID").ends_with("_sprint"))
            sprint_weekends.push_back(value_of(e, "UID").substr(0, value_of(e, "UID").size() - 6));
    }
    ASSERT_EQ(sprint_weekends.size(), 6u);
    const std::string sprints = feed(shipped, [&](const std::string &e) {
        return std::ranges::any_of(sprint_weekends,
                                   [&](const std::string &gp) { return value_of(e, "UID").starts_with(gp); });
    });
    // Four picked by hand: two in March, one in April that the shipped
    // season does not hold, one in December.
    std::vector<std::string> saudi;
    for (const std::string &e : shipped.events) {
        if (of_grand_prix(e, "Japanese"))
            saudi.push_back(replaced(replaced(later(e, 21), "Japanese", "Saudi Arabian"), "#GP03_", "#GP24_"));
    }
    std::vector<std::string> picked;
    for (const std::string &e : shipped.events) {
        if (of_grand_prix(e, "Australian") || of_grand_prix(e, "Japanese") || of_grand_prix(e, "Abu Dhabi"))
            picked.push_back(e);
    }
    picked.insert(picked.end(), saudi.begin(), saudi.end());
    const std::string hand_picked = calendar_of(shipped, picked);
    std::vector<std::string> with_saudi = shipped.events;
    with_saudi.insert(with_saudi.end(), saudi.begin(), saudi.end());
    // Singapore's Friday (practice 1, sprint qualifying) is on 9 October.
    const std::string from_october_10 =
        feed(shipped, [](const std::string &e) { return value_of(e, "DTSTART") >= "20261010"; });
    ASSERT_EQ(from_october_10.find("Sprint Qualifying (Singapore"), std::string::npos);
    ASSERT_NE(from_october_10.find("Sprint (Singapore"), std::string::npos);
    std::vector<std::string> japan_moved_events, moved_season;
    for (const std::string &e : shipped.events) {
        moved_season.push_back(of_grand_prix(e, "Japanese") ? later(e, 7) : e);
        if (of_grand_prix(e, "Japanese"))
            japan_moved_events.push_back(replaced(later(e, 7), "toriv-seasons-2026", "my-japan"));
    }
    const std::string one_race_moved = calendar_of(shipped, japan_moved_events);
    const std::string season_moved = calendar_of(shipped, moved_season);
    const std::string without_dutch = feed(shipped, [](const std::string &e) { return !of_grand_prix(e, "Dutch"); });
    // The sprint weekends, and the Japanese Grand Prix called off.
    std::vector<std::string> sprints_japan_off;
    for (const std::string &e : shipped.events) {
        if (of_grand_prix(e, "Japanese"))
            sprints_japan_off.push_back(replaced(e, "END:VEVENT", "STATUS:CANCELLED\r\nEND:VEVENT"));
        else if (std::ranges::any_of(sprint_weekends,
                                     [&](const std::string &gp) { return value_of(e, "UID").starts_with(gp); }))
            sprints_japan_off.push_back(e);
    }
    const std::string called_off = calendar_of(shipped, sprints_japan_off);
    // The races, and China's sprint called off.
    std::vector<std::string> races_sprint_off, without_sprint;
    for (const std::string &e : shipped.events) {
        const bool china_sprint = of_grand_prix(e, "Chinese") && value_of(e, "UID").ends_with("_sprint");
        if (value_of(e, "UID").ends_with("_gp"))
            races_sprint_off.push_back(e);
        else if (china_sprint)
            races_sprint_off.push_back(replaced(e, "END:VEVENT", "STATUS:CANCELLED\r\nEND:VEVENT"));
        if (!china_sprint)
            without_sprint.push_back(e);
    }
    const std::string sprint_off = calendar_of(shipped, races_sprint_off);
    const std::string without_japan =
        feed(shipped, [](const std::string &e) { return !of_grand_prix(e, "Japanese"); });

    struct File {
        bool system;
        const char *name;
        const std::string *text;
        int age_seconds;
    };
    struct Case {
        const char *what;
        std::vector<File> files;
        std::string alone; // the one file that shows the same
    };
    const Case cases[] = {
        {"a one-race file beside a season adds its race or replaces the same one",
         {{false, "2026.ics", &season, 100},
          {false, "2026-japan.ics", &japan_moved, 50},
          {false, "2026-las-vegas.ics", &vegas, 60}},
         with(whole_season, {"-2026-10-09 Japanese Grand Prix", "+2026-10-02 Japanese Grand Prix",
                             "+2026-11-20 Las Vegas Grand Prix"})},
        {"a one-race file older than a season gives way only where the season lists its Grand Prix",
         {{false, "2026.ics", &season, 10},
          {false, "japan.ics", &japan_moved, 50},
          {false, "vegas.ics", &vegas, 60},
          {false, "2027.ics", &japan_2027, 70}},
         with(whole_season, {"+2026-11-20 Las Vegas Grand Prix", "+2027-04-02 Japanese Grand Prix"})},
        {"a newer season hides the older one between its first and last race",
         {{false, "calendar.ics", &season, 100}, {false, "calendar (1).ics", &coming, 50}},
         with(whole_season, {"-2026-05-22 Canadian Grand Prix", "-2026-10-09 Japanese Grand Prix",
                             "+2026-10-02 Japanese Grand Prix"})},
        {"an older season gives only what lies outside the newer one",
         {{false, "calendar.ics", &season, 50}, {false, "calendar (1).ics", &coming, 100}},
         with(whole_season)},
        {"a feed of the coming races in the user's folder over a shipped season",
         {{true, "2026.ics", &season, 10}, {false, "feed.ics", &coming, 100}},
         with(whole_season, {"-2026-05-22 Canadian Grand Prix", "-2026-10-09 Japanese Grand Prix",
                             "+2026-10-02 Japanese Grand Prix"})},
        {"a user's one-race file beats a newer shipped season",
         {{true, "2026.ics", &season, 10}, {false, "japan.ics", &japan_moved, 100}},
         with(whole_season, {"-2026-10-09 Japanese Grand Prix", "+2026-10-02 Japanese Grand Prix"})},
        {"a shipped one-race file outside the user's season stays",
         {{false, "2026.ics", &season, 100}, {true, "vegas.ics", &vegas, 10}},
         with(whole_season, {"+2026-11-20 Las Vegas Grand Prix"})},
        {"without a season, every one-race file counts, the newest for the same race",
         {{true, "japan.ics", &japan_moved, 10},
          {false, "vegas.ics", &vegas, 100},
          {true, "japan-old.ics", &season, 20},
          {false, "2027.ics", &japan_2027, 30}},
         with(whole_season, {"-2026-10-09 Japanese Grand Prix", "+2026-10-02 Japanese Grand Prix",
                             "+2026-11-20 Las Vegas Grand Prix", "+2027-04-02 Japanese Grand Prix"})},
        {"a feed of the races alone keeps the shipped practice and qualifying",
         {{true, "2026.ics", &shipped_season, 10}, {false, "races.ics", &races, 100}},
         shipped_season},
        {"a feed of the six sprint weekends removes none of the others",
         {{true, "2026.ics", &shipped_season, 10}, {false, "sprints.ics", &sprints, 100}},
         shipped_season},
        {"a feed of four Grands Prix picked by hand adds its own and removes none",
         {{true, "2026.ics", &shipped_season, 10}, {false, "picked.ics", &hand_picked, 100}},
         calendar_of(shipped, with_saudi)},
        {"a feed of the sessions from 10 October on keeps Singapore's Friday",
         {{true, "2026.ics", &shipped_season, 10}, {false, "upcoming.ics", &from_october_10, 100}},
         shipped_season},
        {"a one-race file above the shipped season moves that race a week later",
         {{true, "2026.ics", &shipped_season, 10}, {false, "2026-japanese.ics", &one_race_moved, 100}},
         season_moved},
        {"the moved race stands below a newer feed of October on",
         {{true, "2026.ics", &shipped_season, 10},
          {false, "2026-japanese.ics", &one_race_moved, 100},
          {false, "upcoming.ics", &from_october_10, 50}},
         season_moved},
        {"the moved race gives way to a newer feed that lists it",
         {{true, "2026.ics", &shipped_season, 10},
          {false, "2026-japanese.ics", &one_race_moved, 100},
          {false, "races.ics", &races, 50}},
         shipped_season},
        {"a full season feed without a Grand Prix removes it",
         {{true, "2026.ics", &shipped_season, 10}, {false, "2026 (1).ics", &without_dutch, 100}},
         without_dutch},
        {"a feed of the sprint weekends that calls a Grand Prix off removes it",
         {{true, "2026.ics", &shipped_season, 10}, {false, "called-off.ics", &called_off, 100}},
         without_japan},
        {"a feed of the races that calls a sprint off removes that session alone",
         {{true, "2026.ics", &shipped_season, 10}, {false, "races.ics", &sprint_off, 100}},
         calendar_of(shipped, without_sprint)},
    };
    for (const char *tz : {"JST-9", "PST8PDT,M3.2.0,M11.1.0"}) {
        tests::Zone zone(tz);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in " + tz);
            for (const fs::path &folder : {user_, system_}) {
                fs::remove_all(folder);
                fs::create_directories(folder);
            }
            for (const File &f : c.files)
                put((f.system ? system_ : user_) / f.name, *f.text, f.age_seconds);
            const SeasonFile alone = read_season_file(c.alone);
            ASSERT_EQ(alone.refused, Reason{});
            const std::vector<std::string> got = picture(library().load());
            const std::vector<std::string> want = picture(Seasons::from_files({&alone, 1}));
            // Only the lines that differ: shown but not wanted, then wanted
            // but not shown.
            std::vector<std::string> got_sorted = got, want_sorted = want, differ;
            std::ranges::sort(got_sorted);
            std::ranges::sort(want_sorted);
            std::ranges::set_difference(got_sorted, want_sorted, std::back_inserter(differ));
            differ.push_back("--");
            std::ranges::set_difference(want_sorted, got_sorted, std::back_inserter(differ));
            std::string lines;
            for (const std::string &line : differ)
                lines += line + "\n";
            EXPECT_TRUE(got == want) << lines;
        }
    }
    EXPECT_TRUE(reports_.empty());
}

// A bad file is told once, and again only after it changes; the good
// files beside it still count.
TEST_F(SeasonLibraryTest, ABadFileIsToldOncePerChange)
{
    put(user_ / "good.ics", weekend_file(2026y / October / 9, "Japanese Grand Prix"));
    put(user_ / "bad.ics", "this is not a calendar\n");
    auto lib = library();
    EXPECT_EQ(lib.load().kind_on(sys_days{2026y / October / 11}), DayKind::race);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].rfind("toriv: " + (user_ / "bad.ics").string() + ": ", 0), 0u) << reports_[0];

    lib.load();
    EXPECT_EQ(reports_.size(), 1u);
    put(user_ / "bad.ics", "still not a calendar, and longer\n", 5);
    EXPECT_EQ(lib.load().kind_on(sys_days{2026y / October / 11}), DayKind::race);
    EXPECT_EQ(reports_.size(), 2u);
}

// A season folder that is not a folder, or cannot be listed, is told once;
// the other folders still count.
TEST_F(SeasonLibraryTest, AFolderThatIsNoFolderIsToldOnce)
{
    put(user_ / "good.ics", weekend_file(2026y / October / 9, "Japanese Grand Prix"));
    fs::remove_all(system_);
    put(system_, "a file where the folder should be\n");
    auto lib = library();
    EXPECT_EQ(lib.load().kind_on(sys_days{2026y / October / 11}), DayKind::race);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0], "toriv: " + system_.string() +
                               ": the season folder is not a folder (remove it), so no season in it is read");
    lib.load();
    EXPECT_EQ(reports_.size(), 1u);
}

// What was read is kept in the cache and taken from it while the file is
// the same; a damaged cache is read around; without season files nothing
// is written at all.
TEST_F(SeasonLibraryTest, TheCacheStandsInForUnchangedFiles)
{
    const fs::path cache = root_ / "cache/toriv/seasons.cache";
    library(cache).load();
    EXPECT_FALSE(fs::exists(cache.parent_path()));

    put(user_ / "2026.ics", weekend_file(2026y / October / 9, "Japanese Grand Prix"));
    library(cache).load();
    ASSERT_TRUE(fs::exists(cache));

    // A cache that says otherwise for the same file is believed: it is
    // what spares the reading.
    std::ifstream in(cache, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    auto entries = parse_season_cache(text);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    entries->begin()->second.second.grands_prix[0].sessions[0].start.civil = 2026y / October / 1;
    std::ofstream(cache, std::ios::binary | std::ios::trunc) << format_season_cache(*entries);
    EXPECT_EQ(library(cache).load().kind_on(sys_days{2026y / October / 1}), DayKind::free_practice);

    for (const std::string &damaged : {std::string("garbage"), text.substr(0, text.size() / 2), std::string()}) {
        std::ofstream(cache, std::ios::binary | std::ios::trunc) << damaged;
        EXPECT_EQ(library(cache).load().kind_on(sys_days{2026y / October / 9}), DayKind::free_practice);
    }
}

// Damage that keeps the cache's shape fails the check over its entry: what
// the damaged entry said is never shown, its file is read again and the
// cache written anew as it was, while the other file's entry still stands
// in for its file where the entry's frame is whole.
TEST_F(SeasonLibraryTest, DamageThatKeepsTheCachesShapeIsReadAgain)
{
    const auto event = [](const std::string &summary, sys_seconds at) {
        const year_month_day d{floor<days>(at)};
        const hh_mm_ss t{at - floor<days>(at)};
        char time[16];
        std::snprintf(time, sizeof time, "T%02d%02d00Z", static_cast<int>(t.hours().count()),
                      static_cast<int>(t.minutes().count()));
        return "BEGIN:VEVENT\r\nUID:" + summary.substr(4, 4) + ics_date(d) + "@test\r\nDTSTAMP:20260101T000000Z\r\n" +
               "DTSTART:" + ics_date(d) + time + "\r\nSUMMARY:" + summary + "\r\nEND:VEVENT\r\n";
    };
    const sys_seconds race_2026 = sys_days{2026y / October / 11} + hours{5};
    const std::string head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n";
    put(user_ / "2026-2027.ics",
        head + event("F1: FP2 (Japanese Grand Prix)", sys_days{2026y / October / 9} + hours{6}) +
            event("F1: Grand Prix (Japanese Grand Prix)", race_2026) +
            event("F1: FP1 (Australian Grand Prix)", sys_days{2027y / March / 12} + hours{1} + minutes{30}) +
            event("F1: Grand Prix (Australian Grand Prix)", sys_days{2027y / March / 14} + hours{4}) +
            "END:VCALENDAR\r\n");
    put(user_ / "2025.ics", weekend_file(2025y / April / 4, "Japanese Grand Prix"), 50);
    const std::vector<std::string> truth = picture(library().load());
    const fs::path cache = root_ / "cache/seasons.cache";
    library(cache).load();
    std::ifstream in(cache, std::ios::binary);
    const std::string pristine{std::istreambuf_iterator<char>(in), {}};

    // Where a section's line ("2026 <length>") and its text are.
    const auto section = [&](const std::string &text, int year) {
        const std::size_t line = text.find("\n" + std::to_string(year) + " ") + 1;
        const std::size_t length_at = text.find(' ', line) + 1, text_at = text.find('\n', length_at) + 1;
        return std::pair{line, text_at + std::stoul(text.substr(length_at, text_at - length_at)) + 1};
    };
    const auto section_text = [&](const std::string &text, int year) {
        const auto [from, to] = section(text, year);
        return text.substr(from, to - from);
    };
    const auto replaced = [](std::string text, const std::string &from, const std::string &to) {
        const std::size_t at = text.find(from);
        return at == std::string::npos ? std::string() : text.replace(at, from.size(), to);
    };
    std::string forged = "20000\n";
    for (int i = 0; i < 20'000; ++i)
        forged += "17\nForged Grand Prix\n1\n8 Z " + std::to_string(1'900'000'000 + i * 600) + "\n";
    forged += "0\n";
    const std::string race = std::to_string(race_2026.time_since_epoch().count());

    struct Damage {
        const char *name;
        std::function<std::string(const std::string &)> damage;
    };
    const Damage damages[] = {
        {"a year relabelled", [&](const std::string &t) { return replaced(t, "\n2026 ", "\n0001 "); }},
        {"a bit: a second practice becomes a sprint",
         [&](const std::string &t) { return replaced(t, "\n3 Z ", "\n7 Z "); }},
        {"a digit of a race's time",
         [&](const std::string &t) { return replaced(t, race, std::to_string(std::stoll(race) - 1000)); }},
        {"sections swapped",
         [&](const std::string &t) {
             const auto a = section(t, 2026), b = section(t, 2027);
             const std::string first = section_text(t, 2026), second = section_text(t, 2027);
             return t.substr(0, a.first) + "2026" + second.substr(4) + t.substr(a.second, b.first - a.second) +
                    "2027" + first.substr(4) + t.substr(b.second);
         }},
        {"a section duplicated",
         [&](const std::string &t) {
             const auto a = section(t, 2026);
             return t.substr(0, a.first) + "2026" + section_text(t, 2027).substr(4) + t.substr(a.second);
         }},
        {"a forged section of 20,000 Grands Prix",
         [&](const std::string &t) {
             const auto b = section(t, 2027);
             std::string forged_section = "2030 ";
             put_string(forged_section, forged);
             return replaced(t.substr(0, b.second) + forged_section + t.substr(b.second), "\n0 2\n2026 ",
                             "\n0 3\n2026 ");
         }},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.name);
        const std::string damaged = d.damage(pristine);
        ASSERT_FALSE(damaged.empty());
        ASSERT_NE(damaged, pristine);
        std::ofstream(cache, std::ios::binary | std::ios::trunc) << damaged;
        auto damaged_library = library(cache);
        EXPECT_EQ(picture(damaged_library.load()), truth);
        EXPECT_GE(damaged_library.files_parsed(), 1u);
        std::ifstream again(cache, std::ios::binary);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(again), {}) == pristine)
            << "the cache was not rewritten";
    }
}

// A shipped cache stands in for a file of its folder only while the file
// holds the bytes it was made from: whatever the file's times, and never
// for another file of the same size, name or folder.
TEST_F(SeasonLibraryTest, TheShippedCacheStandsInOnlyForTheSameBytes)
{
    const std::string japanese = weekend_file(2026y / October / 9, "Japanese Grand Prix");
    const auto make_shipped = [&] {
        put(system_ / "2026.ics", japanese);
        const fs::path files[] = {system_ / "2026.ics"};
        auto shipped = parse_shipped_season_cache(make_shipped_season_cache(files).value());
        // What the cache says differs from what the file says, so that the
        // answer tells where it came from.
        shipped.value().at("2026.ics").second.grands_prix[0].sessions[0].start.civil = 2026y / October / 2;
        std::ofstream(system_ / shipped_season_cache_name, std::ios::binary | std::ios::trunc)
            << format_shipped_season_cache(*shipped);
    };
    struct Case {
        const char *name;
        std::function<void()> change;
        bool from_shipped_cache;
    };
    const Case cases[] = {
        {"the same bytes", [] {}, true},
        {"the same bytes, modified later", [&] { put(system_ / "2026.ics", japanese, -500); }, true},
        {"a byte changed",
         [&] { put(system_ / "2026.ics", weekend_file(2026y / October / 16, "Japanese Grand Prix")); }, false},
        {"a byte more", [&] { put(system_ / "2026.ics", japanese + "\r\n"); }, false},
        {"the same bytes under another name",
         [&] { fs::rename(system_ / "2026.ics", system_ / "2026-japanese.ics"); }, false},
        {"the same bytes in a folder without it", [&] { fs::rename(system_ / "2026.ics", user_ / "2026.ics"); },
         false},
        {"a cache of another reader",
         [&] {
             std::ifstream in(system_ / shipped_season_cache_name, std::ios::binary);
             std::string text{std::istreambuf_iterator<char>(in), {}};
             text.replace(text.find('\n') - 1, 1, "x");
             std::ofstream(system_ / shipped_season_cache_name, std::ios::binary | std::ios::trunc) << text;
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(user_);
        fs::remove_all(system_);
        fs::create_directories(user_);
        fs::create_directories(system_);
        make_shipped();
        c.change();
        auto lib = library();
        const Seasons seasons = lib.load();
        EXPECT_EQ(seasons.kind_on(sys_days{2026y / October / 2}) == DayKind::free_practice, c.from_shipped_cache);
        EXPECT_EQ(lib.files_from_shipped_cache(), c.from_shipped_cache ? 1u : 0u);
        EXPECT_EQ(lib.files_parsed(), c.from_shipped_cache ? 0u : 1u);
    }
}

// The shipped cache is read only where the user's own cache misses: once
// the first start has kept what it found, the next takes it from there.
TEST_F(SeasonLibraryTest, TheUsersOwnCacheComesBeforeTheShippedOne)
{
    const fs::path cache = root_ / "cache/toriv/seasons.cache";
    put(system_ / "2026.ics", weekend_file(2026y / October / 9, "Japanese Grand Prix"));
    const fs::path files[] = {system_ / "2026.ics"};
    const std::string shipped = make_shipped_season_cache(files).value();
    std::ofstream(system_ / shipped_season_cache_name, std::ios::binary) << shipped;
    {
        auto first = library(cache);
        EXPECT_EQ(first.load().kind_on(sys_days{2026y / October / 11}), DayKind::race);
        EXPECT_EQ(first.files_from_shipped_cache(), 1u);
        EXPECT_EQ(first.files_parsed(), 0u);
    }
    std::ofstream(system_ / shipped_season_cache_name, std::ios::binary | std::ios::trunc) << "damaged";
    auto next = library(cache);
    EXPECT_EQ(next.load().kind_on(sys_days{2026y / October / 11}), DayKind::race);
    EXPECT_EQ(next.files_from_shipped_cache(), 0u);
    EXPECT_EQ(next.files_parsed(), 0u);
}

// A cache that cannot be written (its folder cannot be made) is tried once
// in a start and said once; the next start tries again.
TEST_F(SeasonLibraryTest, ACacheThatCannotBeWrittenIsTriedOncePerStart)
{
    const fs::path blocker = root_ / "cache";
    put(blocker, "a file where the cache folder should be");
    const fs::path cache = blocker / "toriv/seasons.cache";
    put(user_ / "2026.ics", weekend_file(2026y / October / 9, "Japanese Grand Prix"));
    auto lib = library(cache);
    EXPECT_EQ(lib.load().kind_on(sys_days{2026y / October / 11}), DayKind::race);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].rfind("toriv: " + cache.string() + ": ", 0), 0u) << reports_[0];

    // Not tried again, even where it now could be written.
    fs::remove(blocker);
    put(user_ / "2025.ics", weekend_file(2025y / April / 4, "Japanese Grand Prix"));
    EXPECT_EQ(lib.load().kind_on(sys_days{2025y / April / 6}), DayKind::race);
    EXPECT_EQ(reports_.size(), 1u);
    EXPECT_FALSE(fs::exists(cache));

    library(cache).load();
    EXPECT_TRUE(fs::exists(cache));
    EXPECT_EQ(reports_.size(), 1u);
}

// A read-only cache folder is told apart before the cache's text is made,
// with the same one line. Run as nobody in a child, as permissions hold for
// anyone but root.
TEST_F(SeasonLibraryTest, AReadOnlyCacheFolderIsSaidOnce)
{
    const fs::path folder = root_ / "cache";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    put(user_ / "2026.ics", weekend_file(2026y / October / 9, "Japanese Grand Prix"));
    fs::permissions(user_, fs::perms::all); // a file is added during the start
    const auto start = [&] {
        std::vector<std::string> lines;
        SeasonLibrary lib({user_}, folder / "seasons.cache", [&](const std::string &line) { lines.push_back(line); });
        lib.load();
        put(user_ / "2025.ics", weekend_file(2025y / April / 4, "Japanese Grand Prix"));
        lib.load();
        fs::remove(user_ / "2025.ics");
        if (lines.size() != 1 ||
            lines[0].find("seasons.cache: the season cache cannot be written (") == std::string::npos)
            return "lines: " + std::to_string(lines.size()) + (lines.empty() ? "" : " " + lines[0]);
        return std::string();
    };
    if (geteuid() == 0) {
        EXPECT_EQ(test_support::as_nobody(start), "");
    } else {
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
        EXPECT_EQ(start(), "");
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    }
    EXPECT_FALSE(fs::exists(folder / "seasons.cache"));
}

// A file that could not be read is read once it can be: a chmod changes
// only the file's change time, and the cache must see that too. Run as
// nobody, in a child of its own for each start, as permissions hold for
// anyone but root.
TEST_F(SeasonLibraryTest, AFileMadeReadableIsReadAtTheNextStart)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the starts as nobody";
    const fs::path cache_folder = root_ / "cache";
    fs::create_directories(cache_folder);
    fs::permissions(cache_folder, fs::perms::all);
    put(user_ / "2026.ics", weekend_file(2026y / October / 9, "Japanese Grand Prix"));
    fs::permissions(user_ / "2026.ics", fs::perms::owner_read | fs::perms::owner_write);
    auto start_as_nobody = [&] {
        return test_support::as_nobody([&] {
            SeasonLibrary lib({user_}, cache_folder / "seasons.cache", {});
            return lib.load().kind_on(sys_days{2026y / October / 11}) == DayKind::race ? std::string()
                                                                                       : std::string("no race");
        });
    };
    EXPECT_EQ(start_as_nobody(), "no race");
    ASSERT_TRUE(fs::exists(cache_folder / "seasons.cache"));
    fs::permissions(user_ / "2026.ics", fs::perms::others_read, fs::perm_options::add);
    EXPECT_EQ(start_as_nobody(), "");
}

// The cache's text: what is written reads back the same, and no cut of it
// passes for a whole one.
TEST(SeasonCache, ReadsBackWhatWasWrittenAndNoLess)
{
    std::map<std::string, std::pair<FileIdentity, SeasonFile>> files;
    files["/s/a b\nc.ics"] = {
        {1, 2, 3, -4, 5},
        {{{"Miami Grand Prix",
           {{{false, {}, 2026y / May / 1, true, minutes{16 * 60 + 30}}, Session::practice1},
            {{false, {}, 2026y / May / 1, true, minutes{0}}, Session::sprint_qualifying},
            {{true, sys_seconds{seconds{1777655400}}, {}}, Session::sprint},
            {{true, sys_seconds{seconds{1777680000}}, {}}, Session::qualifying},
            {{false, {}, 2026y / May / 3}, Session::race}}},
          {"", {}}},
         {},
         {24, {1, 0, 0, 0, 2, 0}},
         {{"Emilia Romagna Grand Prix", {{{true, sys_seconds{seconds{1781442000}}, {}}, Session::race}}}}}};
    files["/s/bad.ics"] = {{5, 6, 7, 8, 9}, {{}, {Refusal::cannot_read, 13}, {}}};
    const std::string text = format_season_cache(files);
    EXPECT_EQ(parse_season_cache(text), files);
    for (std::size_t n = 0; n < text.size(); ++n)
        ASSERT_FALSE(parse_season_cache(text.substr(0, n))) << n;
    EXPECT_FALSE(parse_season_cache(text + "F"));
    // A cache written by another reader, whose header names another version,
    // is read again from the files.
    const std::string body = text.substr(text.find('\n') + 1);
    EXPECT_FALSE(parse_season_cache("toriv season cache 2\n" + body));
    EXPECT_FALSE(parse_season_cache("toriv season cache 3 0000000000000000\n" + body));
    EXPECT_FALSE(parse_season_cache("toriv season cache 4 0000000000000000\n" + body));
    // A session or a time of day out of range is no cache.
    for (const auto &[from, to] : {std::pair{"7 Z ", "9 Z "}, std::pair{" 990\n", " 1440\n"}}) {
        std::string bad = text;
        ASSERT_NE(bad.find(from), std::string::npos) << from;
        bad.replace(bad.find(from), std::string_view(from).size(), to);
        EXPECT_FALSE(parse_season_cache(bad)) << to;
    }
}

// The shipped cache's text: the same promises, and a key is 64 hexadecimal
// digits of BLAKE2b-256 after the size.
TEST(SeasonCache, TheShippedCacheReadsBackWhatWasWrittenAndNoLess)
{
    EXPECT_EQ(content_key(""), (ContentKey{0, "0e5751c026e543b2e8ab2eb06099daa1d1e5df47778f7787faab45cdf12fe3a8"}));
    EXPECT_EQ(content_key("abc").size, 3u);
    EXPECT_NE(content_key("abc"), content_key("abd"));

    ShippedSeasonFiles files;
    files["2026.ics"] = {content_key("x"),
                         {{{"Miami Grand Prix",
                            {{{true, sys_seconds{seconds{1777655400}}, {}}, Session::sprint},
                             {{false, {}, 2026y / May / 3}, Session::race}}}},
                          {},
                          {24, {1, 0, 0, 0, 2, 0}}}};
    files["a b\nc.ics"] = {content_key("y"), {{}, {Refusal::cannot_read, 13}, {}}};
    const std::string text = format_shipped_season_cache(files);
    EXPECT_EQ(parse_shipped_season_cache(text), files);
    for (std::size_t n = 0; n < text.size(); ++n)
        ASSERT_FALSE(parse_shipped_season_cache(text.substr(0, n))) << n;
    // Neither cache passes for the other.
    EXPECT_FALSE(parse_season_cache(text));
    EXPECT_FALSE(parse_shipped_season_cache(format_season_cache({})));
    // A key that is not 64 lower-case hexadecimal digits is no cache.
    const std::string key = files["2026.ics"].first.blake2b;
    for (const std::string &bad : {key.substr(1), key + "0", "G" + key.substr(1)}) {
        std::string changed = text;
        changed.replace(changed.find(key), key.size(), bad);
        EXPECT_FALSE(parse_shipped_season_cache(changed)) << bad;
    }
}

} // namespace
} // namespace toriv
