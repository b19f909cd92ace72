#include "monthview/month_view.h"
#include "seasons/season_library.h"
#include "seasons/season_years.h"
#include "seasons/seasons.h"
#include "tests/lib/file_sessions.h"
#include "tests/lib/time_zone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace toriv {
namespace {

using namespace std::chrono;
namespace fs = std::filesystem;

using tests::at;
using tests::on;
using tests::utc;

std::vector<SeasonFile> shipped_files()
{
    std::vector<fs::path> paths;
    for (const auto &entry : fs::directory_iterator(TORIV_SHIPPED_SEASONS))
        paths.push_back(entry.path());
    std::ranges::sort(paths);
    std::ranges::reverse(paths); // the newest season ranks first, as the library ranks them
    std::vector<SeasonFile> files;
    for (const fs::path &path : paths)
        files.push_back(read_season_file_at(path));
    return files;
}

// Grands Prix on the turn of a year, seen from zones on either side of it.
std::vector<SeasonFile> turn_of_the_year()
{
    SeasonFile better{
        {{"New Year Grand Prix",
          {at(utc(2026y / December / 30, 23), Session::practice1),
           at(utc(2026y / December / 31, 23), Session::qualifying), at(utc(2027y / January / 1, 23), Session::race)}},
         {"Brazilian Grand Prix", {at(utc(2026y / November / 8, 17), Session::race)}}},
        {},
        {},
        {{"Qatar Grand Prix", {at(utc(2026y / November / 29, 16), Session::race)}}}};
    SeasonFile lower{
        {{"New Year Grand Prix",
          {at(utc(2026y / December / 30, 20), Session::practice2), at(utc(2027y / January / 1, 23), Session::race)}},
         {"Qatar Grand Prix",
          {at(utc(2026y / November / 27, 13), Session::practice1),
           at(utc(2026y / November / 29, 16), Session::race)}},
         {"Mexico City Grand Prix", {on(2026y / November / 1, Session::race)}},
         {"Epiphany Grand Prix",
          {at(utc(2027y / January / 4, 12), Session::practice1), at(utc(2027y / January / 6, 12), Session::race)}},
         // In a built-in year and out of it: only its later days show.
         {"Millennium Grand Prix",
          {on(2005y / December / 30, Session::practice1), on(2006y / January / 2, Session::race)}}},
        {},
        {}};
    return {better, lower};
}

// One Grand Prix whose sessions lie years apart, under a season of the
// years between.
std::vector<SeasonFile> reaching_over_years()
{
    SeasonFile odd{
        {{"Long Grand Prix",
          {at(utc(2025y / March / 7, 3), Session::practice1), at(utc(2027y / May / 9, 5), Session::race)}}},
        {},
        {}};
    SeasonFile season{{{"Spanish Grand Prix", {at(utc(2026y / June / 14, 13), Session::race)}},
                       {"Austrian Grand Prix", {at(utc(2026y / June / 28, 13), Session::race)}},
                       {"Long Grand Prix", {at(utc(2027y / May / 9, 5), Session::race)}}},
                      {},
                      {}};
    return {odd, season};
}

std::vector<std::shared_ptr<SectionedSeasonFile>> sectioned(const std::vector<SeasonFile> &files)
{
    std::vector<std::shared_ptr<SectionedSeasonFile>> out;
    for (const SeasonFile &file : files)
        out.push_back(std::make_shared<SectionedSeasonFile>(file));
    return out;
}

// What a view of the days first to last reads of the seasons.
struct Read {
    std::vector<DayKind> kinds;
    std::vector<std::vector<DaySession>> sessions; // Grands Prix by index in grands
    std::vector<std::pair<GrandPrixDays, std::string>> grands;
    friend bool operator==(const Read &, const Read &) = default;
};

Read read(const Seasons &seasons, sys_days first, sys_days last)
{
    Read r;
    std::vector<std::size_t> index(seasons.grands_prix().size(), 0);
    for (std::size_t g = 0; g < seasons.grands_prix().size(); ++g) {
        const GrandPrixDays &days = seasons.grands_prix()[g];
        index[g] = r.grands.size();
        if (days.last >= first && days.first <= last)
            r.grands.emplace_back(days, seasons.shown_name(g));
    }
    for (sys_days d = first; d <= last; d += days{1}) {
        r.kinds.push_back(seasons.kind_on(d));
        auto &day = r.sessions.emplace_back();
        for (DaySession s : seasons.sessions_on(d)) {
            s.grand_prix = static_cast<std::uint32_t>(index[s.grand_prix]);
            day.push_back(s);
        }
    }
    return r;
}

// The seasons placed a month at a time, in any order, read the same as all
// of them placed at once, month by month and in the end whole.
TEST(SeasonYears, PlacedAMonthAtATimeTheyAreTheSeasonsOfAllTheFiles)
{
    struct Case {
        const char *name;
        std::vector<SeasonFile> files;
        std::vector<year_month> months;
    };
    const std::vector<Case> cases{
        {"shipped",
         shipped_files(),
         {2026y / December, 2026y / January, 2010y / March, 2021y / December, 2024y / July, 2006y / January,
          2022y / July}},
        {"turn of the year",
         turn_of_the_year(),
         {2005y / June, 2006y / June, 2027y / January, 2026y / December, 2006y / January, 2005y / December,
          2026y / November}},
        // West of Greenwich the race is on New Year's Eve, of the year before
        // its UTC day.
        {"new year's eve",
         {{{{"Hogmanay Grand Prix", {at(utc(2027y / January / 1, 5), Session::race)}}}, {}, {}}},
         {2026y / June, 2026y / December, 2027y / January}},
        {"reaching over years", reaching_over_years(), {2026y / June, 2027y / May, 2025y / March, 2024y / December}},
    };
    for (const char *tz : {"Asia/Tokyo", "America/Los_Angeles", "Pacific/Kiritimati", "Pacific/Pago_Pago"}) {
        const tests::Zone zone(tz);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + tz);
            const Seasons whole = Seasons::from_files(c.files);
            SeasonYears years(sectioned(c.files));
            for (const year_month ym : c.months) {
                const GridDays grid = grid_days(ym);
                const Seasons &placed = years.covering(grid.first, grid.last);
                EXPECT_EQ(read(placed, grid.first, grid.last), read(whole, grid.first, grid.last))
                    << static_cast<int>(ym.year()) << '-' << static_cast<unsigned>(ym.month());
            }
            EXPECT_EQ(years.all(), whole);
            // From a day on: every session that starts at or after it.
            const sys_days from = sys_days{2026y / June / 1};
            SeasonYears later(sectioned(c.files));
            const auto after = [&](const Seasons &s) {
                std::vector<std::pair<sys_seconds, Session>> out;
                for (const TimedSession &t : s.timed_sessions()) {
                    if (t.start >= from)
                        out.emplace_back(t.start, t.session);
                }
                return out;
            };
            EXPECT_EQ(after(later.from(from)), after(whole));
            // Sectioned, the file reads back whole, each Grand Prix once.
            for (const SeasonFile &file : c.files) {
                SectionedSeasonFile s(file);
                EXPECT_EQ(s.whole().grands_prix.size(), file.grands_prix.size());
                EXPECT_EQ(s.whole().cancelled.size(), file.cancelled.size());
            }
        }
    }
}

// A section of the cache damaged inside, where its lengths still fit: the
// file is read again for it, and nothing it holds is lost.
TEST(SeasonYears, ADamagedSectionOfTheCacheReadsTheFileAgain)
{
    const tests::Zone zone("Asia/Tokyo");
    const fs::path top = fs::path(::testing::TempDir()) / "season_years_damaged";
    fs::remove_all(top);
    fs::create_directories(top / "seasons");
    fs::copy_file(fs::path(TORIV_SHIPPED_SEASONS) / "2026.ics", top / "seasons/2026.ics");
    const fs::path cache = top / "cache/seasons.cache";
    const Seasons fresh = SeasonLibrary({top / "seasons"}, cache, {}).load();
    ASSERT_FALSE(fresh.empty());

    std::string text;
    {
        std::ifstream in(cache, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The race of a session line made a kind that does not exist.
    const auto race = text.find("\n7 Z ");
    ASSERT_NE(race, std::string::npos);
    text.replace(race, 5, "\n9 Z ");
    std::ofstream(cache, std::ios::binary | std::ios::trunc) << text;

    SeasonLibrary library({top / "seasons"}, cache, {});
    SeasonYears years = library.load_years();
    const GridDays june = grid_days(2026y / June);
    EXPECT_EQ(read(years.covering(june.first, june.last), june.first, june.last), read(fresh, june.first, june.last));
    EXPECT_EQ(years.all(), fresh);
    fs::remove_all(top);
}

} // namespace
} // namespace toriv
