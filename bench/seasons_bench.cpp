// Which file shows what: Seasons::from_files() on what was read, as the
// program runs it at every load. A year of 24 Grands Prix with five
// sessions each in UTC, alone, and under two filtered feeds of the same year
// (the races alone, and every session of the last twelve Grands Prix), so
// that each Grand Prix is met in three files and its sessions taken from
// two of them; and every shipped season, one file a year, as the program
// loads them at start. The zone is Tokyo, where a local day is worked out
// for every session.
#include "seasons/seasons.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <vector>

namespace {

using namespace std::chrono;
using toriv::FileGrandPrix;
using toriv::FileSession;
using toriv::SeasonFile;
using toriv::Session;

// clang-format off
constexpr std::array<std::string_view, 24> names{
    "Australian Grand Prix", "Chinese Grand Prix", "Japanese Grand Prix", "Bahrain Grand Prix",
    "Saudi Arabian Grand Prix", "Miami Grand Prix", "Emilia Romagna Grand Prix", "Monaco Grand Prix",
    "Spanish Grand Prix", "Canadian Grand Prix", "Austrian Grand Prix", "British Grand Prix",
    "Belgian Grand Prix", "Hungarian Grand Prix", "Dutch Grand Prix", "Italian Grand Prix",
    "Azerbaijan Grand Prix", "Singapore Grand Prix", "United States Grand Prix", "Mexico City Grand Prix",
    "São Paulo Grand Prix", "Las Vegas Grand Prix", "Qatar Grand Prix", "Abu Dhabi Grand Prix",
};
// The sessions of a weekend: hours from Friday 00:00 UTC.
constexpr std::array<std::pair<Session, int>, 5> weekend{{
    {Session::practice1, 11}, {Session::practice2, 15}, {Session::practice3, 35},
    {Session::qualifying, 39}, {Session::race, 62},
}};
// clang-format on

FileGrandPrix grand_prix(int round, bool races_only)
{
    // Fridays one or two weeks apart from 6 March to 30 October 2026.
    const sys_days friday = sys_days{2026y / March / 6} + days{7 * (round + round / 2)};
    FileGrandPrix gp{std::string(names[static_cast<std::size_t>(round)]), {}};
    for (const auto &[session, hours_from_friday] : weekend) {
        if (races_only && session != Session::race)
            continue;
        gp.sessions.push_back({{true, sys_seconds{friday} + hours{hours_from_friday}, {}}, session});
    }
    return gp;
}

std::vector<SeasonFile> files(bool three)
{
    SeasonFile season, races, last_twelve;
    for (int round = 0; round < 24; ++round) {
        season.grands_prix.push_back(grand_prix(round, false));
        races.grands_prix.push_back(grand_prix(round, true));
        if (round >= 12)
            last_twelve.grands_prix.push_back(grand_prix(round, false));
    }
    if (!three)
        return {season};
    return {last_twelve, races, season};
}

void run(benchmark::State &state, bool three)
{
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    const std::vector<SeasonFile> read = files(three);
    const toriv::Seasons alone = toriv::Seasons::from_files(files(false));
    for (auto _ : state) {
        const toriv::Seasons seasons = toriv::Seasons::from_files(read);
        benchmark::DoNotOptimize(seasons.grands_prix().data());
        // The feeds add nothing to the season below them, and take nothing.
        if (seasons != alone) {
            state.SkipWithError("three files show other than the season alone");
            break;
        }
    }
}

// The season alone: placing its sessions, no file to weigh against another.
void BM_SeasonsOneFile(benchmark::State &state)
{
    run(state, false);
}
BENCHMARK(BM_SeasonsOneFile)->Unit(benchmark::kMicrosecond);

// The same year in three files.
void BM_SeasonsThreeFiles(benchmark::State &state)
{
    run(state, true);
}
BENCHMARK(BM_SeasonsThreeFiles)->Unit(benchmark::kMicrosecond);

// Every shipped season (data/seasons/), as read at start.
void BM_SeasonsShipped(benchmark::State &state)
{
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    std::vector<SeasonFile> read;
    for (const auto &entry : std::filesystem::directory_iterator(TORIV_SHIPPED_SEASONS))
        read.push_back(toriv::read_season_file_at(entry.path()));
    for (auto _ : state) {
        const toriv::Seasons seasons = toriv::Seasons::from_files(read);
        benchmark::DoNotOptimize(seasons.grands_prix().data());
    }
}
BENCHMARK(BM_SeasonsShipped)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
