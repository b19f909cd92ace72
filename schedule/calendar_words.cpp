/*
 * Turns sessions, weekdays and times of day into the calendar's words by looking them up in fixed
 * tables indexed by enum value. The session lookups return an empty view for a value past the
 * table instead of reading beyond it, and the time helper writes fixed-width digits.
 */
#include "calendar_words.h"

#include <array>

namespace toriv {

namespace {

// By Session's value.
// clang-format off
constexpr std::array<std::string_view, last_session_value + 1> shown_sessions{
    "", "ﾌﾘｰ走行", "ﾌﾘｰ走行1", "ﾌﾘｰ走行2", "ﾌﾘｰ走行3", "ｽﾌﾟﾘﾝﾄ予選", "予選", "ｽﾌﾟﾘﾝﾄ", "決勝",
};
constexpr std::array<std::string_view, last_session_value + 1> spoken_sessions{
    "", "フリー走行", "フリー走行1", "フリー走行2", "フリー走行3", "スプリント予選", "予選", "スプリント", "決勝",
};
// clang-format on

// By weekday's C encoding, Sunday 0.
constexpr std::array<std::string_view, 7> weekdays{"日", "月", "火", "水", "木", "金", "土"};

// Appends exactly two digits, the tens and the units, so 123 is written "23".
void two_digits(std::string &out, long value)
{
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

} // namespace

std::string_view shown_session(Session session)
{
    const auto i = static_cast<std::size_t>(session);
    // A Session value beyond last_session_value gets no words, not an out-of-range read.
    return i < shown_sessions.size() ? shown_sessions[i] : std::string_view{};
}

std::string_view spoken_session(Session session)
{
    const auto i = static_cast<std::size_t>(session);
    return i < spoken_sessions.size() ? spoken_sessions[i] : std::string_view{};
}

std::string_view weekday_kanji(std::chrono::weekday day)
{
    // The % 7 keeps the index inside the seven names even for a weekday that is not ok().
    return weekdays[day.c_encoding() % 7];
}

void append_hh_mm(std::string &out, std::chrono::minutes time_of_day)
{
    // Splits minutes into hours and minutes: 185 becomes "03:05".
    two_digits(out, time_of_day.count() / 60);
    out += ':';
    two_digits(out, time_of_day.count() % 60);
}

} // namespace toriv
