// The season caches' readers on any bytes, as a damaged or foreign cache
// file may hold: the user's cache and the one shipped beside the seasons.
// Neither crashes, takes what it did not write, or writes back other text
// than it took. Each header names the reader by a hash of its sources, so
// the seeds hold what follows it, and each input is read after the header
// of this build, once for each cache. The same bytes are then read as one
// file's sections, as the calendar reads them before decoding any, and
// every year of them placed, a month first: a damaged section reads the
// file again (here, a file of nothing). A cache that reads has each entry
// checked over its bytes: with any one bit of it flipped, it is no cache,
// never one that shows something else.
#include "seasons/season_library.h"
#include "seasons/season_years.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

std::string without_end(const std::string &empty)
{
    return empty.substr(0, empty.size() - 2); // without "E\n"
}

template <typename Parse, typename Format>
void read_back(const std::string &text, std::size_t header, Parse parse, Format format)
{
    const auto files = parse(text);
    if (!files)
        return;
    if (parse(format(*files)) != files) {
        std::fprintf(stderr, "a cache read back differs from what was written\n");
        std::abort();
    }
    // A few bits flipped one at a time, spread over what follows the header.
    const std::size_t body = text.size() - header;
    for (std::size_t i = 0; i < 8 && body > 0; ++i) {
        std::string damaged = text;
        damaged[header + i * body / 8] ^= static_cast<char>(1 << i);
        if (const auto read = parse(damaged); read && read != files) {
            std::fprintf(stderr, "a cache with a bit flipped shows what the cache did not\n");
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const std::string header = without_end(toriv::format_season_cache({}));
    static const std::string shipped_header = without_end(toriv::format_shipped_season_cache({}));
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    read_back(
        header + std::string(input), header.size(),
        [](std::string_view text) { return toriv::parse_season_cache(text); },
        [](const auto &files) { return toriv::format_season_cache(files); });
    read_back(
        shipped_header + std::string(input), shipped_header.size(),
        [](std::string_view text) { return toriv::parse_shipped_season_cache(text); },
        [](const auto &files) { return toriv::format_shipped_season_cache(files); });

    const auto owner = std::make_shared<const std::string>(input);
    toriv::CacheReader in(*owner);
    if (auto file = toriv::SectionedSeasonFile::read(in, {}, {}, owner, [] { return toriv::SeasonFile{}; })) {
        toriv::SeasonYears years({std::make_shared<toriv::SectionedSeasonFile>(std::move(*file))});
        using namespace std::chrono;
        const sys_days june{2026y / June / 1};
        years.covering(june - days{1}, june + days{40});
        years.all();
    }
    return 0;
}
