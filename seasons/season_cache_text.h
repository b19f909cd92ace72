// The text the season caches are written in: numbers and words on lines of
// their own, strings as their length then their bytes, read strictly so that
// a text the program did not write gives nothing.
#pragma once

#include "seasons/season_file.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace toriv {

// A cache bigger than this was not written by the program, nor a count in
// it bigger than this.
inline constexpr std::size_t max_season_cache_bytes = 16 * 1024 * 1024;

class CacheReader {
public:
    explicit CacheReader(std::string_view text) : text_(text) { }

    bool at_end() const { return text_.empty(); }

    std::optional<std::string_view> word()
    {
        const auto end = text_.find_first_of(" \n");
        if (end == std::string_view::npos || end == 0)
            return std::nullopt;
        const std::string_view w = text_.substr(0, end);
        text_.remove_prefix(end + 1);
        return w;
    }

    template <typename Int>
    std::optional<Int> number()
    {
        const auto w = word();
        Int value{};
        if (!w)
            return std::nullopt;
        const auto [end, error] = std::from_chars(w->data(), w->data() + w->size(), value);
        if (error != std::errc{} || end != w->data() + w->size())
            return std::nullopt;
        return value;
    }

    // A string's bytes, where the text lies.
    std::optional<std::string_view> bytes()
    {
        const auto length = number<std::size_t>();
        if (!length || *length >= text_.size() || text_[*length] != '\n')
            return std::nullopt;
        const std::string_view s = text_.substr(0, *length);
        text_.remove_prefix(*length + 1);
        return s;
    }

    std::optional<std::string> string()
    {
        const auto s = bytes();
        return s ? std::optional<std::string>(*s) : std::nullopt;
    }

private:
    std::string_view text_;
};

void put_string(std::string &out, std::string_view s);

// Grands Prix: the count, then each name, its count of sessions and each
// session.
void put_grands_prix(std::string &out, const std::vector<FileGrandPrix> &grands_prix);
std::optional<std::vector<FileGrandPrix>> read_grands_prix(CacheReader &in);

} // namespace toriv
