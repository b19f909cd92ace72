// Compile-time guards on the Grand Prix lines table.
#include "month_lines.h"

#include <algorithm>
#include <ranges>

namespace toriv {
namespace {

// Rows fill the lines from the top, and belong to the five seasons.
static_assert(std::ranges::all_of(month_lines, [](const MonthLine &r) {
    return !r.top.empty() && (r.bottom.empty() || !r.middle.empty()) && r.month >= 1 && r.month <= 12 &&
           (r.season == 2002 || r.season == 2003 || r.season == 2004 || r.season == 2005 || r.season == 2009);
}));

// Ordered by season and month; the only month with two rows (July 2005) has
// conditions that exclude each other, so no refresh matches two rows.
static_assert(std::ranges::adjacent_find(month_lines, [](const MonthLine &a, const MonthLine &b) {
                  if (a.season != b.season)
                      return a.season > b.season;
                  if (a.month != b.month)
                      return a.month > b.month;
                  return !(a.condition == Condition::day_1_to_15 && b.condition == Condition::day_16_to_31);
              }) == month_lines.end());

} // namespace
} // namespace toriv
