// What kind of day a date is for the status line and the day cells: free
// practice, qualifying, a sprint or the race, or an ordinary day.
//
// The built-in weekends know three kinds, one a day: the Friday is free
// practice, the Saturday qualifying, the Sunday the race. A season file can
// put several sessions on one day; the day then takes its most important
// one, by rank(): race > sprint > qualifying > free practice > none.
//
// Example: a Saturday with sprint qualifying and the sprint is a sprint day,
// status_text(DayKind::sprint) == "今日はｽﾌﾟﾘﾝﾄです。".
#pragma once

#include <cstdint>
#include <string_view>

namespace toriv {

enum class DayKind : std::int16_t { none = 0, free_practice = 1, qualifying = 2, race = 3, sprint = 4 };

// How much a kind counts when one day holds several sessions: 0..4.
constexpr int rank(DayKind kind)
{
    switch (kind) {
    case DayKind::free_practice:
        return 1;
    case DayKind::qualifying:
        return 2;
    case DayKind::sprint:
        return 3;
    case DayKind::race:
        return 4;
    case DayKind::none:
        break;
    }
    return 0;
}

// The more important of two kinds.
constexpr DayKind most_important(DayKind a, DayKind b)
{
    return rank(b) > rank(a) ? b : a;
}

// The status line's text for a day kind; empty for none.
constexpr std::string_view status_text(DayKind kind)
{
    switch (kind) {
    case DayKind::free_practice:
        return "今日はﾌﾘｰ走行です。";
    case DayKind::qualifying:
        return "今日は予選です。";
    case DayKind::race:
        return "今日は決勝です。";
    case DayKind::sprint:
        return "今日はｽﾌﾟﾘﾝﾄです。";
    case DayKind::none:
        break;
    }
    return {};
}

} // namespace toriv
