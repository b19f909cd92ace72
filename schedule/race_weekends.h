// The Grand Prix weekends the calendar knows, and what kind of day a date is.
//
// The calendar carries five seasons: 2002, 2003, 2004, 2005 and 2009, 87
// weekends in all. A weekend is held by its Friday (free practice); the
// Saturday (qualifying) and the Sunday (race) follow from it. No other season
// exists for the program: every date of any other year is an ordinary day.
//
// Example: weekend_offset(2002y/8/31) == 1, the Saturday of the Belgian
// weekend that begins on 2002-08-30 and ends on 2002-09-01, so
// f1_day(sys_days{2002y/8/31}) is true and yotei(2002y/8/31) == DayKind::qualifying,
// whose status text is "今日は予選です。".
#pragma once

#include "schedule/day_kind.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

namespace toriv {

struct RaceWeekend {
    int season;
    std::chrono::year_month_day friday;
};

using namespace std::chrono_literals;

namespace detail {
using std::chrono::year_month_day;
constexpr RaceWeekend w(int y, unsigned m, unsigned d)
{
    return {y, year_month_day{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}}};
}
} // namespace detail

// clang-format off
inline constexpr std::array<RaceWeekend, 87> race_weekends{{
    // 2002: 17 weekends
    detail::w(2002, 3, 1),  detail::w(2002, 3, 15), detail::w(2002, 3, 29), detail::w(2002, 4, 12),
    detail::w(2002, 4, 26), detail::w(2002, 5, 10), detail::w(2002, 5, 24), detail::w(2002, 6, 7),
    detail::w(2002, 6, 21), detail::w(2002, 7, 5),  detail::w(2002, 7, 19), detail::w(2002, 7, 26),
    detail::w(2002, 8, 16), detail::w(2002, 8, 30), detail::w(2002, 9, 13), detail::w(2002, 9, 27),
    detail::w(2002, 10, 11),
    // 2003: 16 weekends
    detail::w(2003, 3, 7),  detail::w(2003, 3, 21), detail::w(2003, 4, 4),  detail::w(2003, 4, 18),
    detail::w(2003, 5, 2),  detail::w(2003, 5, 16), detail::w(2003, 5, 30), detail::w(2003, 6, 13),
    detail::w(2003, 6, 27), detail::w(2003, 7, 4),  detail::w(2003, 7, 18), detail::w(2003, 8, 1),
    detail::w(2003, 8, 22), detail::w(2003, 9, 12), detail::w(2003, 9, 26), detail::w(2003, 10, 10),
    // 2004: 18 weekends
    detail::w(2004, 3, 5),  detail::w(2004, 3, 19), detail::w(2004, 4, 2),  detail::w(2004, 4, 23),
    detail::w(2004, 5, 7),  detail::w(2004, 5, 21), detail::w(2004, 5, 28), detail::w(2004, 6, 11),
    detail::w(2004, 6, 18), detail::w(2004, 7, 2),  detail::w(2004, 7, 9),  detail::w(2004, 7, 23),
    detail::w(2004, 8, 13), detail::w(2004, 8, 27), detail::w(2004, 9, 10), detail::w(2004, 9, 24),
    detail::w(2004, 10, 8), detail::w(2004, 10, 22),
    // 2005: 19 weekends
    detail::w(2005, 3, 4),  detail::w(2005, 3, 18), detail::w(2005, 4, 1),  detail::w(2005, 4, 22),
    detail::w(2005, 5, 6),  detail::w(2005, 5, 20), detail::w(2005, 5, 27), detail::w(2005, 6, 10),
    detail::w(2005, 6, 17), detail::w(2005, 7, 1),  detail::w(2005, 7, 8),  detail::w(2005, 7, 22),
    detail::w(2005, 7, 29), detail::w(2005, 8, 19), detail::w(2005, 9, 2),  detail::w(2005, 9, 9),
    detail::w(2005, 9, 23), detail::w(2005, 10, 7), detail::w(2005, 10, 14),
    // 2009: 17 weekends
    detail::w(2009, 3, 27), detail::w(2009, 4, 3),  detail::w(2009, 4, 17), detail::w(2009, 4, 24),
    detail::w(2009, 5, 8),  detail::w(2009, 5, 22), detail::w(2009, 6, 5),  detail::w(2009, 6, 19),
    detail::w(2009, 7, 10), detail::w(2009, 7, 24), detail::w(2009, 8, 21), detail::w(2009, 8, 28),
    detail::w(2009, 9, 11), detail::w(2009, 9, 25), detail::w(2009, 10, 2), detail::w(2009, 10, 16),
    detail::w(2009, 10, 30),
}};
// clang-format on

// The five built-in seasons, from the table.
inline constexpr std::array<int, 5> built_in_seasons = [] {
    std::array<int, 5> seasons{};
    std::size_t n = 0;
    for (const RaceWeekend &w : race_weekends) {
        if (n == 0 || seasons[n - 1] != w.season)
            seasons[n++] = w.season; // the table is sorted, so each season once
    }
    return seasons;
}();
static_assert(built_in_seasons == std::array{2002, 2003, 2004, 2005, 2009});

// Whether a year is one of the five built-in seasons.
constexpr bool built_in_season(std::chrono::year y)
{
    return std::ranges::find(built_in_seasons, static_cast<int>(y)) != built_in_seasons.end();
}

// The Fridays as day counts, for the lookups.
inline constexpr std::array<std::chrono::sys_days, race_weekends.size()> race_fridays = [] {
    std::array<std::chrono::sys_days, race_weekends.size()> fridays{};
    for (std::size_t i = 0; i < fridays.size(); ++i)
        fridays[i] = std::chrono::sys_days{race_weekends[i].friday};
    return fridays;
}();

// The weekend-day query: 0 for the Friday, 1 the Saturday, 2 the Sunday of a
// listed weekend; nothing for any other day.
constexpr std::optional<int> weekend_offset(std::chrono::sys_days d)
{
    // Fridays are sorted and at least 7 days apart: only the last Friday on
    // or before d can hold it.
    const auto after = std::ranges::upper_bound(race_fridays, d);
    if (after == race_fridays.begin())
        return std::nullopt;
    const auto offset = (d - *std::prev(after)).count(); // >= 0
    if (offset > 2)
        return std::nullopt;
    return static_cast<int>(offset);
}

// The same for a calendar date; a date that is not ok() is no race day.
constexpr std::optional<int> weekend_offset(std::chrono::year_month_day date)
{
    if (!date.ok())
        return std::nullopt;
    return weekend_offset(std::chrono::sys_days{date});
}

// The race-day test of a grid cell: true on every Friday, Saturday and Sunday
// of a listed weekend.
constexpr bool f1_day(std::chrono::sys_days cell_day)
{
    return weekend_offset(cell_day).has_value();
}

// Today's day kind, for the status line: the day's offset within its weekend
// plus one, or none.
constexpr DayKind yotei(std::chrono::year_month_day today)
{
    const auto offset = weekend_offset(today);
    return offset ? static_cast<DayKind>(*offset + 1) : DayKind::none;
}

} // namespace toriv
