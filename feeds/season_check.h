// What the season reader says of a feed's body: the one place the feeds
// meet the reader, which never learns of the network.
#pragma once

#include "seasons/season_reasons.h"

#include <string_view>

namespace toriv {

// Why the bytes are not a usable season, as for a file given to the
// program; an empty reason when they are.
struct SeasonRefusal {
    Reason reason;
    Skipped skipped;
};
SeasonRefusal refused_season(std::string_view bytes);

} // namespace toriv
