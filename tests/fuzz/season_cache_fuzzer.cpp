// The season cache's reader on any bytes, as a damaged or foreign cache file
// may hold: it never crashes, never takes what it did not write, and what
// it takes it writes back to the same text. The header names the reader by
// a hash of its sources, so the seeds hold what follows it, and each input
// is read after the header of this build.
#include "seasons/season_library.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const std::string header = [] {
        const std::string empty = toriv::format_season_cache({});
        return empty.substr(0, empty.size() - 2); // without "E\n"
    }();
    const std::string text = header + std::string(reinterpret_cast<const char *>(data), size);
    const auto files = toriv::parse_season_cache(text);
    if (!files)
        return 0;
    const std::string again = toriv::format_season_cache(*files);
    if (toriv::parse_season_cache(again) != files) {
        std::fprintf(stderr, "a cache read back differs from what was written\n");
        std::abort();
    }
    return 0;
}
