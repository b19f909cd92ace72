// UTF-8, read one character at a time, and whether bytes are UTF-8 text.
#pragma once

#include <cstddef>
#include <string_view>

namespace toriv {

struct Decoded {
    char32_t code;
    std::size_t length; // 1..4 bytes taken
    bool valid = true;  // false for a U+FFFD that replaces ill-formed bytes
};

// One character of UTF-8 at `at` (< text.size()). A byte that cannot start a
// character, or a sequence cut short, overlong, a surrogate or beyond
// U+10FFFF, is one U+FFFD over the bytes read so far, as Unicode recommends
// for replacing ill-formed input; reading never goes past the end.
constexpr Decoded decode_utf8(std::string_view text, std::size_t at)
{
    constexpr Decoded replacement{U'\uFFFD', 1, false};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return {lead, 1, true};
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return replacement;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= text.size() || byte(at + i) < low || byte(at + i) > high)
            return {U'\uFFFD', i, false};
        code = (code << 6) | (byte(at + i) & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    return {code, length, true};
}

// Whether bytes are UTF-8 text: no byte that cannot start a character, no
// sequence cut short, overlong, a surrogate or beyond U+10FFFF.
constexpr bool valid_utf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const Decoded d = decode_utf8(text, at);
        if (!d.valid)
            return false;
        at += d.length;
    }
    return true;
}

} // namespace toriv
