// The one line on stderr about a season file: "toriv: PATH: REASON".
//
// A file's name is outside input: a name holding a newline would forge a
// second line, and one holding an escape sequence would drive the
// terminal. So control characters of the path and the reason (C0, DEL and
// the C1 controls U+0080..U+009F) are written as "\n", "\t" or "\xNN", and
// a backslash as "\\"; everything else stands as it is.
//
// Example: problem_line("/tmp/a\nb.ics", "not an iCalendar file") is
// "toriv: /tmp/a\\nb.ics: not an iCalendar file" (a backslash and an n).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace toriv {

// A text with its control characters escaped.
std::string escape_controls(std::string_view text);

// The line, without its newline.
std::string problem_line(const std::filesystem::path &path, std::string_view reason);

} // namespace toriv
