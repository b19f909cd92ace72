// Where season files are found, which file shows each Grand Prix, what is
// said about a bad one and when, and the cache that spares reading them
// again.
#include "seasons/season_library.h"
#include "tests/lib/in_child.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
    const char *name;
};

std::string weekends_file(std::initializer_list<Weekend> weekends)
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

std::string weekend_file(year_month_day friday, const char *name)
{
    return weekends_file({{friday, name}});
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

// Which file shows each Grand Prix: the user's folder above the system's,
// the newest file of a folder first; a file of four Grands Prix of a year or
// more is a season of that year. What is shown is every Grand Prix, as
// "first day name".
TEST_F(SeasonLibraryTest, WhichFileShowsEachGrandPrix)
{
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
    const std::string japan_old = weekend_file(2026y / October / 9, "Japanese Grand Prix");
    const std::string japan_2027 = weekend_file(2027y / April / 2, "Japanese Grand Prix");

    const std::vector<std::string> whole_season{"2026-03-06 Australian Grand Prix", "2026-03-13 Chinese Grand Prix",
                                                "2026-05-01 Miami Grand Prix",      "2026-05-22 Canadian Grand Prix",
                                                "2026-06-05 Monaco Grand Prix",     "2026-07-03 British Grand Prix",
                                                "2026-09-04 Italian Grand Prix",    "2026-10-09 Japanese Grand Prix"};
    auto with = [&](std::vector<std::string> shown, std::initializer_list<std::string> changes) {
        // A change "-X" takes X out, "+X" puts it in.
        for (const std::string &change : changes) {
            if (change[0] == '-')
                std::erase(shown, change.substr(1));
            else
                shown.push_back(change.substr(1));
        }
        std::ranges::sort(shown);
        return shown;
    };

    struct File {
        bool system;
        const char *name;
        const std::string *text;
        int age_seconds;
    };
    struct Case {
        const char *what;
        std::vector<File> files;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"a one-race file beside a season adds its race or replaces the same one",
         {{false, "2026.ics", &season, 100},
          {false, "2026-japan.ics", &japan_moved, 50},
          {false, "2026-las-vegas.ics", &vegas, 60}},
         with(whole_season, {"-2026-10-09 Japanese Grand Prix", "+2026-10-02 Japanese Grand Prix",
                             "+2026-11-20 Las Vegas Grand Prix"})},
        {"a one-race file older than the season is set aside for that year only",
         {{false, "2026.ics", &season, 10},
          {false, "japan.ics", &japan_moved, 50},
          {false, "vegas.ics", &vegas, 60},
          {false, "2027.ics", &japan_2027, 70}},
         with(whole_season, {"+2027-04-02 Japanese Grand Prix"})},
        {"a newer season hides the older one between its first and last race",
         {{false, "calendar.ics", &season, 100}, {false, "calendar (1).ics", &coming, 50}},
         with(whole_season, {"-2026-05-22 Canadian Grand Prix", "-2026-10-09 Japanese Grand Prix",
                             "+2026-10-02 Japanese Grand Prix"})},
        {"an older season gives only what lies outside the newer one",
         {{false, "calendar.ics", &season, 50}, {false, "calendar (1).ics", &coming, 100}},
         whole_season},
        {"a feed of the coming races in the user's folder over a shipped season",
         {{true, "2026.ics", &season, 10}, {false, "feed.ics", &coming, 100}},
         with(whole_season, {"-2026-05-22 Canadian Grand Prix", "-2026-10-09 Japanese Grand Prix",
                             "+2026-10-02 Japanese Grand Prix"})},
        {"a user's one-race file beats a newer shipped season",
         {{true, "2026.ics", &season, 10}, {false, "japan.ics", &japan_moved, 100}},
         with(whole_season, {"-2026-10-09 Japanese Grand Prix", "+2026-10-02 Japanese Grand Prix"})},
        {"a shipped one-race file is set aside below the user's season",
         {{false, "2026.ics", &season, 100}, {true, "vegas.ics", &vegas, 10}},
         whole_season},
        {"without a season, every one-race file counts, the newest for the same race",
         {{true, "japan.ics", &japan_moved, 10},
          {false, "vegas.ics", &vegas, 100},
          {true, "japan-old.ics", &season, 20},
          {false, "2027.ics", &japan_2027, 30}},
         with(whole_season, {"-2026-10-09 Japanese Grand Prix", "+2026-10-02 Japanese Grand Prix",
                             "+2026-11-20 Las Vegas Grand Prix", "+2027-04-02 Japanese Grand Prix"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const fs::path &folder : {user_, system_}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
        for (const File &f : c.files)
            put((f.system ? system_ : user_) / f.name, *f.text, f.age_seconds);
        std::vector<std::string> shown;
        const Seasons seasons = library().load();
        for (const GrandPrixDays &grand_prix : seasons.grands_prix()) {
            const year_month_day first{grand_prix.first};
            shown.push_back(ics_date(first).insert(6, "-").insert(4, "-") + " " + grand_prix.name);
        }
        EXPECT_EQ(shown, c.shown);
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
    files["/s/a b\nc.ics"] = {{1, 2, 3, -4, 5},
                              {{{"Miami Grand Prix",
                                 {{{false, {}, 2026y / May / 1, true, minutes{16 * 60 + 30}}, Session::practice1},
                                  {{false, {}, 2026y / May / 1, true, minutes{0}}, Session::sprint_qualifying},
                                  {{true, sys_seconds{seconds{1777655400}}, {}}, Session::sprint},
                                  {{true, sys_seconds{seconds{1777680000}}, {}}, Session::qualifying},
                                  {{false, {}, 2026y / May / 3}, Session::race}}},
                                {"", {}}},
                               {},
                               {24, {1, 0, 0, 0, 2, 0}}}};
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
