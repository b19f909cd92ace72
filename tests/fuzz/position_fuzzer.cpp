// libFuzzer target for the position file's reader: whatever the bytes of
// ichi.txt, reading them never crashes or hangs, and gives either no place
// (the window keeps its design-time place) or two finite numbers inside the
// limit. A place that was read is written back as text that reads back to
// exactly the same place, and only the head of the file counts.
#include "window/position_format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void fail(const char *what)
{
    std::fprintf(stderr, "position_fuzzer: %s\n", what);
    std::abort();
}

bool in_limits(float v)
{
    return std::isfinite(v) && std::fabs(v) <= toriv::position_limit_twips && !(v == 0 && std::signbit(v));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto place = toriv::parse_position(text);

    if (place != toriv::parse_position(text.substr(0, toriv::position_head_bytes)))
        fail("bytes past the head changed the result");
    if (!place)
        return 0;
    if (!in_limits(place->top) || !in_limits(place->left))
        fail("a place out of limits, not finite, or minus zero");

    const std::string written = toriv::format_position(*place);
    if (written.size() > toriv::position_head_bytes)
        fail("the written file is longer than the head that is read");
    if (!written.ends_with("\r\n") || written.find("\r\n") == written.size() - 2)
        fail("the written file is not two lines ended by CR LF");
    const auto again = toriv::parse_position(written);
    if (!again || *again != *place)
        fail("the written place does not read back the same");
    return 0;
}
