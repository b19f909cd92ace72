// toriv-season-cache: the cache of the shipped seasons, made by the build
// beside them (see seasons/season_library.h). Reads each season file as the
// program does and writes what it read, keyed by the file's name and the
// content key of its bytes, to OUTPUT: the same bytes from every build of the
// same files and reader.
//
//   toriv-season-cache OUTPUT FILE.ics...
//   toriv-season-cache --help
#include "files/whole_file.h"
#include "seasons/season_library.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr const char *usage = "usage: toriv-season-cache OUTPUT FILE.ics...\n";

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help") {
            std::fputs(usage, stdout);
            std::fputs("Writes to OUTPUT the cache of what the calendar reads in the season files.\n", stdout);
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            std::fprintf(stderr, "toriv-season-cache: unknown option %s\n%s", argv[i], usage);
            return 2;
        }
    }
    if (argc < 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::filesystem::path output = argv[1];
    const std::vector<std::filesystem::path> files(argv + 2, argv + argc);
    const auto text = toriv::make_shipped_season_cache(files);
    if (!text) {
        std::fputs("toriv-season-cache: a season file cannot be read\n", stderr);
        return 1;
    }
    // Written whole, so that a build stopped halfway leaves no cut cache
    // that looks made.
    if (const std::error_code error = toriv::write_whole_file(output, *text)) {
        std::fprintf(stderr, "toriv-season-cache: cannot write %s: %s\n", output.c_str(), error.message().c_str());
        return 1;
    }
    return 0;
}
