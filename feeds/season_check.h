// What the season reader says of a feed's body: the one place the feeds
// meet the reader, which never learns of the network.
#pragma once

#include <string>
#include <string_view>

namespace toriv {

// Why the bytes are not a usable season, in English and in Japanese as for
// a file given to the program; both empty when they are.
struct SeasonRefusal {
    std::string english, japanese;
};
SeasonRefusal refused_season(std::string_view bytes);

} // namespace toriv
