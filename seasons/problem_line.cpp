/*
 * Builds the one stderr line about a season file by escaping the path and the reason byte by byte,
 * so neither can add a line or send terminal controls.
 */
#include "problem_line.h"

#include <cstdio>

namespace toriv {

std::string escape_controls(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    auto hex = [&](unsigned char byte) {
        // Four characters for "\xNN" plus the terminating null that snprintf writes.
        char digits[5];
        std::snprintf(digits, sizeof digits, "\\x%02X", static_cast<unsigned>(byte));
        out += digits;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            hex(byte);
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // A C1 control in UTF-8: both bytes, escaped.
            hex(byte);
            // The index moves past the C1 control's second byte here, so the loop's ++i goes on
            // after the pair.
            hex(static_cast<unsigned char>(text[++i]));
        } else {
            // Other bytes from 0x80 up pass as they are, so UTF-8 names stay readable.
            out += text[i];
        }
    }
    return out;
}

std::string problem_line(const std::filesystem::path &path, std::string_view reason)
{
    return "toriv: " + escape_controls(path.native()) + ": " + escape_controls(reason);
}

} // namespace toriv
