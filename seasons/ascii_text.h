// ASCII text as the program compares it: iCalendar's names and keywords,
// a file's ".ics", a URL's scheme and host, a setting's key are ASCII in any
// case. The one case rule of the program: only 'A'..'Z' and 'a'..'z' change,
// whatever the locale (in Turkish, the C library lowers 'I' to a dotless i),
// and every other byte, UTF-8 included, stays as it is.
//
// Example: ascii_lowered("2026.ICS") is "2026.ics" under any locale;
// iends_with("calendar (1).Ics", ".ics") holds.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace toriv {

constexpr char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool iequals(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

inline std::string ascii_lowered(std::string_view text)
{
    std::string out(text);
    std::ranges::transform(out, out.begin(), ascii_lower);
    return out;
}

inline bool istarts_with(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && iequals(text.substr(0, prefix.size()), prefix);
}

inline bool iends_with(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && iequals(text.substr(text.size() - suffix.size()), suffix);
}

inline std::string_view trim(std::string_view text)
{
    constexpr std::string_view space = " \t\r\n";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

inline bool is_ascii_alnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace toriv
