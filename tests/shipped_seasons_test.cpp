// The season files the program ships (data/seasons/), read by the program's
// own reader and held against the extracts they are made from
// (data/sources/): every file read whole, the Grands Prix of each year, each
// race on its day and each session at its minute where the sources give one.
#include "seasons/grand_prix_names.h"
#include "seasons/season_file.h"
#include "seasons/season_library.h"
#include "tests/lib/time_zone.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace toriv {
namespace {

using namespace std::chrono;
namespace fs = std::filesystem;

const fs::path data_dir = TORIV_DATA_DIR;
const fs::path build_dir = TORIV_BUILD_DIR;

// clang-format off
// Grands Prix a year: the world championship's count, 2006-2008 and 2010-2026.
const std::map<int, std::size_t> grands_prix_a_year{
    {2006, 18}, {2007, 17}, {2008, 18}, {2010, 19}, {2011, 19}, {2012, 20}, {2013, 19},
    {2014, 19}, {2015, 19}, {2016, 21}, {2017, 20}, {2018, 21}, {2019, 21}, {2020, 17},
    {2021, 22}, {2022, 22}, {2023, 22}, {2024, 24}, {2025, 24}, {2026, 23},
};
// clang-format on

// One CSV file of data/sources/: its rows after the '#' lines and the header,
// by column name. Fields may be quoted, with "" for a quote.
std::vector<std::map<std::string, std::string>> csv_rows(const fs::path &path)
{
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::vector<std::string> header;
    std::vector<std::map<std::string, std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields(1);
        bool quoted = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"')
                fields.back() += line[++i];
            else if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted)
                fields.emplace_back();
            else
                fields.back() += c;
        }
        if (header.empty()) {
            header = fields;
            continue;
        }
        std::map<std::string, std::string> row;
        for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i)
            row[header[i]] = fields[i];
        rows.push_back(row);
    }
    return rows;
}

DayKind kind_of(const std::string &session)
{
    if (session == "gp" || session == "race")
        return DayKind::race;
    if (session == "sprint")
        return DayKind::sprint;
    if (session == "qualifying" || session == "sprintQualifying")
        return DayKind::qualifying;
    return DayKind::free_practice;
}

sys_seconds instant(const std::string &utc) // "2026-12-06T13:00:00Z"
{
    int y = 0;
    unsigned mo = 0, d = 0, h = 0, mi = 0, se = 0;
    char z = 0;
    EXPECT_EQ(std::sscanf(utc.c_str(), "%d-%u-%uT%u:%u:%u%c", &y, &mo, &d, &h, &mi, &se, &z), 7) << utc;
    const year_month_day date{year{y}, month{mo}, std::chrono::day{d}};
    EXPECT_TRUE(date.ok() && z == 'Z') << utc;
    return sys_days{date} + hours{h} + minutes{mi} + seconds{se};
}

year_month_day day(const std::string &date) // "2007-05-27"
{
    return year_month_day{floor<days>(instant(date + "T00:00:00Z"))};
}

// The value shipped for what a source says, where the corrections decide it:
// a correction's "seen" holds "sportstimes VALUE; f1db VALUE".
std::string corrected(int year, const std::string &session, const std::string &source, const std::string &value)
{
    for (auto &row : csv_rows(data_dir / "sources" / "corrections.csv")) {
        if (row["year"] == std::to_string(year) && row["session"] == (session == "race" ? "gp" : session) &&
            row["seen"].find(source + " " + value) != std::string::npos)
            return row["shipped"];
    }
    return value;
}

struct Found {
    const FileGrandPrix *grand_prix = nullptr;
    int sessions = 0;
};

// Every session of the file of `kind` that starts at `when` (an instant, or a
// civil day for all-day events, or a UTC day when `utc_day`).
int count_at(const SeasonFile &file, DayKind kind, const std::string &when)
{
    int n = 0;
    for (const FileGrandPrix &gp : file.grands_prix) {
        for (const FileSession &s : gp.sessions) {
            if (day_kind(s.session) != kind)
                continue;
            if (when.size() == 10 ? (s.start.zoned ? year_month_day{floor<days>(s.start.instant)} == day(when)
                                                   : s.start.civil == day(when))
                                  : s.start.zoned && s.start.instant == instant(when))
                ++n;
        }
    }
    return n;
}

class ShippedSeason : public testing::TestWithParam<std::pair<const int, std::size_t>> { };

TEST_P(ShippedSeason, IsReadWholeWithEveryRaceAndSessionOfItsSources)
{
    const auto [year, count] = GetParam();
    const fs::path path = data_dir / "seasons" / (std::to_string(year) + ".ics");
    const SeasonFile file = read_season_file_at(path);
    ASSERT_TRUE(file.refused.empty()) << english_refusal(file.refused, file.skipped) << " " << path;
    EXPECT_TRUE(file.skipped.empty()) << english_skipped(file.skipped) << " " << path;
    ASSERT_EQ(file.grands_prix.size(), count) << path;

    std::size_t sessions = 0;
    for (const FileGrandPrix &gp : file.grands_prix) {
        sessions += gp.sessions.size();
        EXPECT_TRUE(shown_grand_prix_name(gp.name).known) << year << " " << gp.name;
        int races = 0;
        for (const FileSession &s : gp.sessions)
            races += s.session == Session::race;
        EXPECT_EQ(races, 1) << year << " " << gp.name;
    }

    // Each race on its day (f1db's date, the UTC day where a time is known).
    for (auto &row : csv_rows(data_dir / "sources" / "f1db" / (std::to_string(year) + ".csv"))) {
        const std::string &session = row["session"];
        if (session == "race") {
            const std::string when = corrected(year, "race", "f1db", row["date"]).substr(0, 10);
            EXPECT_EQ(count_at(file, DayKind::race, when), 1) << year << " " << row["grand_prix_id"] << " " << when;
        }
        if (!row["utc_time"].empty() && session != "race") {
            const std::string when = corrected(year, session, "f1db", row["date"] + "T" + row["utc_time"] + ":00Z");
            EXPECT_EQ(count_at(file, kind_of(session), when), 1)
                << year << " " << row["grand_prix_id"] << " " << session << " " << when;
        }
    }
    // Each session at its minute, where sportstimes gives it.
    const fs::path timed = data_dir / "sources" / "sportstimes" / (std::to_string(year) + ".csv");
    if (fs::exists(timed)) {
        const auto rows = csv_rows(timed);
        EXPECT_EQ(sessions, rows.size()) << year;
        for (auto row : rows) {
            const std::string when = corrected(year, row["session"], "sportstimes", row["utc"]);
            EXPECT_EQ(count_at(file, kind_of(row["session"]), when), 1)
                << year << " " << row["slug"] << " " << row["session"] << " " << when;
        }
    } else {
        EXPECT_EQ(sessions, 5 * count) << year; // three practices, qualifying, race
    }
}

INSTANTIATE_TEST_SUITE_P(EveryYear, ShippedSeason, testing::ValuesIn(grands_prix_a_year),
                         [](const auto &info) { return std::to_string(info.param.first); });

TEST(ShippedSeasons, AreOneFileForEachYearAndNothingElse)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(data_dir / "seasons"))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    std::vector<std::string> wanted;
    for (const auto &[year, count] : grands_prix_a_year)
        wanted.push_back(std::to_string(year) + ".ics");
    EXPECT_EQ(names, wanted);
}

std::vector<fs::path> shipped_files(const fs::path &folder)
{
    std::vector<fs::path> files;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
        if (is_season_file_name(entry.path()))
            files.push_back(entry.path());
    }
    std::ranges::sort(files);
    return files;
}

std::string file_text(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Sets environment variables for the life of a test and puts the old values
// back.
class Environment {
public:
    void set(const char *name, const std::string &value)
    {
        if (!old_.contains(name)) {
            const char *old = std::getenv(name);
            old_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        setenv(name, value.c_str(), 1);
    }
    ~Environment()
    {
        for (const auto &[name, value] : old_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> old_;
};

// The cache the build makes beside the shipped seasons is found wherever
// they are: in the build tree, beside a relocated install, where a package
// puts them. A new user's first start, with an empty cache of their own,
// then parses none of them, and shows what parsing them shows.
TEST(ShippedSeasonCache, ANewUsersFirstStartParsesNoShippedFile)
{
    const fs::path root = fs::temp_directory_path() / ("shipped_seasons_test." + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path built = build_dir / "share/toriv/seasons";
    ASSERT_TRUE(fs::exists(built / shipped_season_cache_name)) << "the build makes it beside " << built;
    fs::create_directories(root / "opt/share/toriv");
    fs::copy(built, root / "opt/share/toriv/seasons");
    fs::create_directories(root / "usr/share/toriv");
    fs::copy(built, root / "usr/share/toriv/seasons");
    fs::create_directories(root / "parsed");
    for (const fs::path &file : shipped_files(data_dir / "seasons"))
        fs::copy(file, root / "parsed" / file.filename());

    SeasonLibrary parsing({root / "parsed"}, {}, {});
    const Seasons parsed = parsing.load();
    ASSERT_EQ(parsing.files_parsed(), grands_prix_a_year.size());

    struct Case {
        const char *name;
        fs::path exe_dir;
        fs::path data_dirs;
    };
    const Case cases[] = {
        {"the build tree", build_dir, root / "none"},
        {"a relocated install", root / "opt/bin", root / "none"},
        {"the package's folder", {}, root / "usr/share"},
    };
    int start = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Environment environment;
        environment.set("XDG_DATA_HOME", (root / "user").string());
        environment.set("XDG_DATA_DIRS", c.data_dirs.string());
        const fs::path cache = root / ("cache" + std::to_string(++start)) / "seasons.cache";
        std::vector<std::string> reports;
        SeasonLibrary library(default_season_folders(c.exe_dir), cache,
                              [&](const std::string &line) { reports.push_back(line); });
        EXPECT_EQ(library.load(), parsed);
        EXPECT_EQ(library.files_parsed(), 0u);
        EXPECT_EQ(library.files_from_shipped_cache(), grands_prix_a_year.size());
        EXPECT_TRUE(reports.empty()) << reports.front();
        EXPECT_TRUE(fs::exists(cache)) << "the user's own cache is written for the next start";
    }
    fs::remove_all(root);
}

// The shipped cache is the same bytes from every build: it names no folder
// and no time, only the files' names and what they hold, and the time zone
// of the build does not enter it.
TEST(ShippedSeasonCache, TheSameBytesFromEveryBuild)
{
    const std::string built = file_text(build_dir / "share/toriv/seasons" / shipped_season_cache_name);
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(built.find(data_dir.string()), std::string::npos);
    EXPECT_EQ(built.find(build_dir.string()), std::string::npos);

    std::vector<fs::path> files = shipped_files(data_dir / "seasons");
    std::ranges::reverse(files);
    for (const char *zone : {"UTC", "Pacific/Kiritimati", "America/St_Johns"}) {
        SCOPED_TRACE(zone);
        const tests::Zone in_zone(zone);
        EXPECT_EQ(make_shipped_season_cache(files), built);
    }
    // The build tree's copies: other folder, other times, same bytes.
    EXPECT_EQ(make_shipped_season_cache(shipped_files(build_dir / "share/toriv/seasons")), built);
}

} // namespace
} // namespace toriv
