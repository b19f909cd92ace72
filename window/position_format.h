// The text of the position file ichi.txt: the window's Top, then its Left,
// in twips (1440 to the inch), each on its own line ended by CR LF.
//
//     2000\r\n
//     3000\r\n
//
// The reader takes the first two lines, allows spaces and tabs around each
// number and ignores whatever follows the second line; a line may end in LF
// alone. A number is an optional minus sign and digits with an optional
// fraction. Anything else (a missing line, text, NaN, infinity, or a value
// beyond any screen) reads as no place at all, and the window keeps its
// design-time place. The writer gives plain digits for whole values and the
// shortest decimal fraction otherwise, so the reader gets back what it wrote.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace toriv {

struct PlaceTwips {
    float top;
    float left;
    friend bool operator==(const PlaceTwips &, const PlaceTwips &) = default;
};

// Only this much of the file is ever read: two numbers and their line ends
// fit many times over, and a huge or binary file costs nothing.
inline constexpr std::size_t position_head_bytes = 256;

// Far beyond any screen (about 44 metres at 96 dpi) but well inside what a
// window coordinate can hold.
inline constexpr float position_limit_twips = 1'000'000.0F;

std::optional<PlaceTwips> parse_position(std::string_view text);
std::string format_position(PlaceTwips place);

} // namespace toriv
