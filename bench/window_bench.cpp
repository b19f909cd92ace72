// The window's refresh on the offscreen platform: cal_cal after a change of
// the shown month, alone and with a synchronous repaint of the window and all
// its controls into the backing store (what a click on a month button costs
// before the frame goes to the screen). The same again with five seasons
// read from files, stepping through 2022..2026, and with every shipped season
// (data/seasons/), stepping through 2006..2026 and in its busiest month;
// and, with those seasons from the shipped cache as a start has them, the
// first step into a year not placed yet.
#include "seasons/season_file.h"
#include "seasons/season_library.h"
#include "seasons/seasons.h"
#include "window/app_setup.h"
#include "window/toriv.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono;

toriv::toriv *window = nullptr;
toriv::toriv *season_window = nullptr;
toriv::toriv *shipped_window = nullptr;
toriv::toriv *cached_window = nullptr;

// The next month of first..last, so that race months and empty ones
// alternate as they do when a user steps through the seasons.
// The refresh itself is show_month's last step.
void next_month(toriv::toriv *w = window, int first = 2002, int last = 2010)
{
    unsigned m = static_cast<unsigned>(w->cal_month()) + 1;
    int y = w->cal_year();
    if (m > 12) {
        m = 1;
        y = y >= last ? first : y + 1;
    }
    w->show_month(year{y} / month{m});
}

// Five seasons of 24 weekends, one a fortnight from March, each with five
// sessions as the sites list them.
toriv::Seasons five_seasons()
{
    static const char *const names[] = {"Bahrain Grand Prix",  "Saudi Arabian Grand Prix", "Australian Grand Prix",
                                        "Japanese Grand Prix", "Mexico City Grand Prix",   "São Paulo Grand Prix"};
    std::vector<toriv::SeasonFile> files;
    for (int y = 2026; y >= 2022; --y) {
        toriv::SeasonFile file;
        const sys_days start{year{y} / March / Friday[1]};
        for (int round = 0; round < 24; ++round) {
            const sys_days friday = start + days{14 * round};
            toriv::FileGrandPrix grand_prix{names[round % 6], {}};
            for (auto [day, kind] : {std::pair{0, toriv::Session::practice},
                                     {0, toriv::Session::practice},
                                     {1, toriv::Session::practice},
                                     {1, toriv::Session::qualifying},
                                     {2, toriv::Session::race}})
                grand_prix.sessions.push_back({{true, sys_seconds{friday + days{day} + hours{12}}, {}}, kind});
            file.grands_prix.push_back(std::move(grand_prix));
        }
        files.push_back(std::move(file));
    }
    return toriv::Seasons::from_files(files);
}

// Every shipped season, read as the program reads it.
toriv::Seasons shipped_seasons()
{
    std::vector<std::filesystem::path> paths;
    for (const auto &entry : std::filesystem::directory_iterator(TORIV_SHIPPED_SEASONS))
        paths.push_back(entry.path());
    std::ranges::sort(paths);
    std::vector<toriv::SeasonFile> files;
    for (const auto &path : paths)
        files.push_back(toriv::read_season_file_at(path));
    return toriv::Seasons::from_files(files);
}

void BM_CalCal(benchmark::State &state)
{
    for (auto _ : state)
        next_month();
}
BENCHMARK(BM_CalCal)->Unit(benchmark::kMicrosecond);

void BM_CalCalRepaint(benchmark::State &state)
{
    for (auto _ : state) {
        next_month();
        window->repaint();
    }
}
BENCHMARK(BM_CalCalRepaint)->Unit(benchmark::kMicrosecond);

// The whole window rendered into a new pixmap, for comparison.
void BM_CalCalGrab(benchmark::State &state)
{
    for (auto _ : state) {
        next_month();
        benchmark::DoNotOptimize(window->grab());
    }
}
BENCHMARK(BM_CalCalGrab)->Unit(benchmark::kMicrosecond);

void BM_CalCalRepaintSeasons(benchmark::State &state)
{
    for (auto _ : state) {
        next_month(season_window, 2022, 2026);
        season_window->repaint();
    }
}
BENCHMARK(BM_CalCalRepaintSeasons)->Unit(benchmark::kMicrosecond);

void BM_CalCalRepaintShipped(benchmark::State &state)
{
    for (auto _ : state) {
        next_month(shipped_window, 2006, 2026);
        shipped_window->repaint();
    }
}
BENCHMARK(BM_CalCalRepaintShipped)->Unit(benchmark::kMicrosecond);

// July 2022, the busiest month shipped (four Grands Prix, twenty sessions),
// and back to it from August.
void BM_CalCalRepaintShippedBusiest(benchmark::State &state)
{
    bool july = false;
    for (auto _ : state) {
        july = !july;
        shipped_window->show_month(year{2022} / month{july ? 7u : 8u});
        shipped_window->repaint();
    }
}
BENCHMARK(BM_CalCalRepaintShippedBusiest)->Unit(benchmark::kMicrosecond);

// The seasons loaded anew from the shipped cache with December 2026 shown
// (only its years placed), then the step to November 2025, whose year is
// decoded and placed as it is first shown, repaint included.
void BM_CalCalRepaintFirstStepIntoAYear(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        cached_window->show_month(year{2026} / December);
        cached_window->reload_seasons();
        cached_window->repaint();
        state.ResumeTiming();
        cached_window->show_month(year{2025} / November);
        cached_window->repaint();
    }
}
BENCHMARK(BM_CalCalRepaintFirstStepIntoAYear)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    toriv::prepare_application(app);
    QTemporaryDir folder;
    toriv::toriv w(folder.filePath(QStringLiteral("ichi.txt")), [] { return QDate(2009, 10, 31); });
    w.show_month(std::chrono::year{2002} / std::chrono::January);
    w.show();
    QApplication::processEvents();
    window = &w;

    toriv::toriv s(
        folder.filePath(QStringLiteral("ichi2.txt")), [] { return QDate(2024, 10, 31); },
        toriv::WindowPlaces::unknown, [] { return five_seasons(); });
    s.show_month(year{2022} / January);
    s.show();
    QApplication::processEvents();
    season_window = &s;

    toriv::toriv shipped(
        folder.filePath(QStringLiteral("ichi3.txt")), [] { return QDate(2026, 12, 13); },
        toriv::WindowPlaces::unknown, [] { return shipped_seasons(); });
    shipped.show_month(year{2006} / January);
    shipped.show();
    QApplication::processEvents();
    shipped_window = &shipped;

    // The shipped seasons and their cache, as the build puts them beside
    // the program; a user's cache that cannot be written.
    auto library = std::make_shared<toriv::SeasonLibrary>(
        std::vector<std::filesystem::path>{TORIV_SHIPPED_CACHE_FOLDER}, std::filesystem::path{}, nullptr);
    toriv::toriv cached(
        folder.filePath(QStringLiteral("ichi4.txt")), [] { return QDate(2026, 12, 13); },
        toriv::WindowPlaces::unknown, [library] { return library->load_years(); });
    cached.show();
    QApplication::processEvents();
    cached_window = &cached;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
