// The season files the program ships (data/seasons/), read by the program's
// own reader and held against the extracts they are made from
// (data/sources/): every file read whole, the Grands Prix of each year, each
// race on its day and each session at its minute where the sources give one.
#include "seasons/grand_prix_names.h"
#include "seasons/season_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace toriv {
namespace {

using namespace std::chrono;
namespace fs = std::filesystem;

const fs::path data_dir = TORIV_DATA_DIR;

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

} // namespace
} // namespace toriv
