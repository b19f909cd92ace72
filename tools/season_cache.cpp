// toriv-season-cache: the cache of the shipped seasons, made by the build
// beside them (see seasons/season_library.h). Reads each season file as the
// program does and writes what it read, keyed by the file's name and the
// content key of its bytes, to OUTPUT: the same bytes from every build of the
// same files and reader.
//
//   toriv-season-cache OUTPUT FILE.ics...
#include "seasons/season_library.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fputs("usage: toriv-season-cache OUTPUT FILE.ics...\n", stderr);
        return 2;
    }
    const std::filesystem::path output = argv[1];
    const std::vector<std::filesystem::path> files(argv + 2, argv + argc);
    const auto text = toriv::make_shipped_season_cache(files);
    if (!text) {
        std::fputs("toriv-season-cache: a season file cannot be read\n", stderr);
        return 1;
    }
    // Written beside OUTPUT and renamed over it, so that a build stopped
    // halfway leaves no cut cache that looks made.
    std::filesystem::path temporary = output;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text->data(), static_cast<std::streamsize>(text->size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "toriv-season-cache: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, output, error);
    if (error) {
        std::fprintf(stderr, "toriv-season-cache: cannot write %s: %s\n", output.c_str(), error.message().c_str());
        return 1;
    }
    return 0;
}
