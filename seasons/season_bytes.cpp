#include "seasons/season_bytes.h"

#include "seasons/ascii_text.h"
#include "seasons/season_file.h"
#include "seasons/utf8.h"

#include <string>

namespace toriv {
namespace {

// libical's parser costs the square of a logical line's length (a 256 KiB
// line takes it 7 ms, 1 MiB a fifth of a second); a description of a real
// Grand Prix is under 2 KiB.
constexpr std::size_t max_line_bytes = 16 * 1024;
// libical spends about a microsecond on each line, folded or blank; a full
// season with time zones and descriptions has under 5,000, and at this bound
// the worst file takes 30 ms here.
constexpr int max_lines = 10000;
// libical looks for the end of a line's parameters anew for each one, so
// their cost grows with their number times the line's length; a season's
// lines have one or two (TZID, VALUE), an invitee's half a dozen.
constexpr int max_line_parameters = 16;
// libical makes a property of each value of a list (CATEGORIES, RDATE, any
// X- property; up to 500 a line), copies the line's parameters into each,
// and keeps each parameter as an object: about 0.1 µs a value and 0.2 µs a
// parameter here. Both are counted over the file, a value once for its
// property and once for each parameter copied with it; a season has a few
// hundred, and at this bound they cost the worst file 5 ms.
constexpr long max_list_items = 20000;
// libical frees components recursively; a season needs three levels
// (VCALENDAR, VTIMEZONE, STANDARD).
constexpr int max_depth = 8;

// The parameters of a line and the values of its list, as libical's parser
// finds them: parameters end at the first ':' outside double quotes, values
// are split at each ',' after it; a backslash keeps either from separating.
struct LineItems {
    long parameters = 0;
    long values = 0; // extra values, beyond the first
};

LineItems line_items(std::string_view line, std::size_t name_end)
{
    LineItems items;
    bool quoted = false;
    std::size_t at = name_end;
    for (; at < line.size(); ++at) {
        const char c = line[at];
        const bool escaped = at > 0 && line[at - 1] == '\\';
        if (c == '"' && !escaped)
            quoted = !quoted;
        else if (quoted || escaped)
            continue;
        else if (c == ';')
            ++items.parameters;
        else if (c == ':')
            break;
    }
    for (++at; at < line.size(); ++at) {
        if (line[at] == ',' && line[at - 1] != '\\')
            ++items.values;
    }
    return items;
}

// One pass over the logical lines (folds joined, a fold's leading space or
// tab taken off): what libical cannot be trusted with is refused here.
} // namespace

Reason check_season_bytes(std::string_view bytes)
{
    if (bytes.empty())
        return {Refusal::empty};
    if (bytes.size() > max_season_file_bytes)
        return {Refusal::over_size};
    if (bytes.find('\0') != std::string_view::npos)
        return {Refusal::nul_bytes};

    std::string line;
    bool seen_first = false;
    bool closed = false;
    int depth = 0;
    int lines = 0;
    long list_items = 0;
    Reason reason;
    const auto end_line = [&]() {
        if (line.find_first_not_of(" \t") == std::string::npos)
            return true;
        // Read as libical reads a line: the name up to the first ':' or ';',
        // without the blanks after it, but with anything before it ("\rEND"
        // is no END to libical, and an END it did not see begin makes it
        // complain on stderr).
        // A line without either names nothing.
        const std::size_t separator = line.find_first_of(":;");
        std::string_view name = std::string_view(line).substr(0, separator == std::string::npos ? 0 : separator);
        name = name.substr(0, name.find_last_not_of(" \t\r\v\f") + 1);
        if (!seen_first) {
            seen_first = true;
            if (!iequals(name, "BEGIN") || !iequals(trim(line.substr(name.size())), ":VCALENDAR")) {
                reason = {Refusal::not_icalendar};
                return false;
            }
        }
        if (line.size() > max_line_bytes) {
            reason = {Refusal::long_line, static_cast<int>(max_line_bytes / 1024)};
            return false;
        }
        if (!valid_utf8(line)) {
            reason = {Refusal::not_utf8};
            return false;
        }
        if (separator != std::string::npos) {
            const LineItems items = line_items(line, separator);
            if (items.parameters > max_line_parameters) {
                reason = {Refusal::too_many_parameters, max_line_parameters};
                return false;
            }
            list_items += items.parameters + items.values * (items.parameters + 1);
            if (list_items > max_list_items) {
                reason = {Refusal::too_many_list_values, static_cast<int>(max_list_items)};
                return false;
            }
        }
        if (iequals(name, "BEGIN")) {
            if (++depth > max_depth) {
                reason = {Refusal::nested_too_deeply};
                return false;
            }
        } else if (iequals(name, "END")) {
            if (depth == 0) {
                reason = {Refusal::not_icalendar};
                return false;
            }
            --depth;
            if (depth == 0)
                closed = iequals(trim(line), "END:VCALENDAR");
        }
        return true;
    };

    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view physical = bytes.substr(at, end - at);
        at = end + 1;
        // Blank lines and empty folds cost libical as much as any.
        if (++lines > max_lines)
            return {Refusal::too_many_lines, max_lines};
        if (physical.ends_with('\r'))
            physical.remove_suffix(1);
        if (!physical.empty() && (physical[0] == ' ' || physical[0] == '\t') && seen_first) {
            line.append(physical.substr(1));
            // A fold may not make a line longer than the limit either, and
            // the check must not wait for a line of a megabyte to end.
            if (line.size() > max_line_bytes)
                return {Refusal::long_line, static_cast<int>(max_line_bytes / 1024)};
            continue;
        }
        if (!end_line())
            return reason;
        line.assign(physical);
    }
    if (!end_line())
        return reason;
    if (!seen_first)
        return {Refusal::empty};
    if (!closed || depth != 0)
        return {Refusal::truncated};
    return {};
}

} // namespace toriv
