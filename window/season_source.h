// Where the window gets its seasons: the season folders, read through a
// SeasonLibrary that keeps what it read, with every line about a bad file
// on stderr.
#pragma once

#include "seasons/season_library.h"
#include "window/toriv.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace toriv {

// A loader over the given folders; cache_file empty keeps no cache file.
// The seasons in first rank before every folder: a file given to the
// program that could not be stored is still shown for the run. listing, when
// given, is asked at each load for a listing of the same folders just made
// (the watch's as it started), so that a start lists them once.
toriv::LoadSeasons season_loader(std::vector<std::filesystem::path> folders, std::filesystem::path cache_file,
                                 std::vector<SeasonFile> first = {},
                                 std::function<std::optional<std::vector<FoundSeasonFile>>()> listing = {});

} // namespace toriv
