// Compile-time guards on the race weekend table: a typo in a date fails the
// build instead of marking a wrong day.
#include "race_weekends.h"

#include <algorithm>
#include <ranges>

namespace toriv {
namespace {

using namespace std::chrono;

constexpr int count_season(int season)
{
    return static_cast<int>(std::ranges::count(race_weekends, season, &RaceWeekend::season));
}

static_assert(count_season(2002) == 17);
static_assert(count_season(2003) == 16);
static_assert(count_season(2004) == 18);
static_assert(count_season(2005) == 19);
static_assert(count_season(2009) == 17);

static_assert(std::ranges::all_of(race_weekends, [](const RaceWeekend &w) {
    return w.friday.ok() && weekday{sys_days{w.friday}} == Friday;
}));

// The whole weekend lies in its season's year, and Fridays fall in March to
// October.
static_assert(std::ranges::all_of(race_weekends, [](const RaceWeekend &w) {
    const year_month_day sunday{sys_days{w.friday} + days{2}};
    return w.friday.year() == year{w.season} && sunday.year() == year{w.season} && w.friday.month() >= March &&
           w.friday.month() <= October;
}));

// Sorted and at least a week apart, so weekends never overlap and the lookup
// may stop at the last Friday on or before a date.
static_assert(std::ranges::adjacent_find(race_weekends, [](const RaceWeekend &a, const RaceWeekend &b) {
                  return sys_days{b.friday} - sys_days{a.friday} < days{7};
              }) == race_weekends.end());

static_assert(race_weekends.front().friday == 2002y / March / 1);
static_assert(year_month_day{sys_days{race_weekends.back().friday} + days{2}} == 2009y / November / 1);

// The lookup itself, at both ends and across a month end.
static_assert(yotei(2002y / March / 1) == DayKind::free_practice);
static_assert(yotei(2002y / September / 1) == DayKind::race);
static_assert(yotei(2009y / November / 1) == DayKind::race);
static_assert(!f1_day(sys_days{2002y / February / 28}) && !f1_day(sys_days{2009y / November / 2}));

} // namespace
} // namespace toriv
