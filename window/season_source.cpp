/*
 * Builds a loader whose copies all share one SeasonLibrary, so what one load read is kept for the
 * next; the library's bad-file lines go to stderr.
 */
#include "season_source.h"

#include <cstdio>
#include <memory>

namespace toriv {

toriv::LoadSeasons season_loader(std::vector<std::filesystem::path> folders, std::filesystem::path cache_file,
                                 std::vector<SeasonFile> first,
                                 std::function<std::optional<std::vector<FoundSeasonFile>>()> listing)
{
    auto library =
        std::make_shared<SeasonLibrary>(std::move(folders), std::move(cache_file),
                                        [](const std::string &line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    return [library, first = std::move(first), listing = std::move(listing)] {
        // An empty listing function is never called; the library then gets no listing.
        return library->load_years(first, listing ? listing() : std::nullopt);
    };
}

} // namespace toriv
