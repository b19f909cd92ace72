#include "position_format.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace toriv {

namespace {

constexpr bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Takes the next line off text, without its CR LF or LF.
std::optional<std::string_view> next_line(std::string_view &text)
{
    const auto lf = text.find('\n');
    if (lf == std::string_view::npos)
        return std::nullopt;
    std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf + 1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

bool is_plain_number(std::string_view s)
{
    if (!s.empty() && s.front() == '-')
        s.remove_prefix(1);
    bool digits = false, point = false;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

std::optional<float> parse_number(std::string_view line)
{
    line = trim(line);
    if (!is_plain_number(line))
        return std::nullopt;
    float value = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (ec != std::errc{} || end != line.data() + line.size() || !std::isfinite(value) ||
        std::fabs(value) > position_limit_twips)
        return std::nullopt;
    return value == 0 ? 0.0F : value; // no "-0"
}

void append_number(std::string &out, float value)
{
    // Room for the longest value in fixed notation: a tiny fraction such as
    // 1e-45 takes 47 characters, a sign one more.
    char buf[64];
    std::to_chars_result r;
    if (value == std::trunc(value))
        r = std::to_chars(buf, buf + sizeof buf, static_cast<long>(value));
    else
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    out.append(buf, r.ptr);
    out += "\r\n";
}

} // namespace

std::optional<PlaceTwips> parse_position(std::string_view text)
{
    text = text.substr(0, position_head_bytes);
    if (text.starts_with("\xEF\xBB\xBF")) // a byte order mark left by an editor
        text.remove_prefix(3);
    const auto top_line = next_line(text);
    if (!top_line)
        return std::nullopt;
    // The second line may be the last of the file without a line end.
    std::string_view left_line = text;
    if (const auto line = next_line(text))
        left_line = *line;
    else if (left_line.ends_with('\r'))
        left_line.remove_suffix(1);
    const auto top = parse_number(*top_line);
    const auto left = parse_number(left_line);
    if (!top || !left)
        return std::nullopt;
    return PlaceTwips{*top, *left};
}

std::string format_position(PlaceTwips place)
{
    std::string out;
    append_number(out, place.top);
    append_number(out, place.left);
    return out;
}

} // namespace toriv
