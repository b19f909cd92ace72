#include "schedule/race_weekends.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

namespace toriv {
namespace {

using namespace std::chrono;

// The lookup around the weekends, checked by the compiler. The table's own
// guards (schedule/race_weekends.cpp) hold its first and last days; these
// are the days a binary search gets wrong.
struct OffsetCase {
    year_month_day date;
    std::optional<int> offset;
};
constexpr OffsetCase offset_cases[] = {
    // weekends that cross a month end keep their offsets
    {2002y / August / 31, 1},
    {2003y / June / 1, 2},
    {2009y / October / 30, 0},
    // weekends one week apart stay separate
    {2002y / July / 21, 2},
    {2002y / July / 22, {}},
    {2002y / July / 25, {}},
    {2002y / July / 26, 0},
    // same month and day as a listed day, in a year without a season
    {2007y / March / 1, {}},
    {2001y / March / 2, {}},
    {2010y / March / 27, {}},
    // a season's own year, outside its weekends
    {2003y / January / 15, {}},
    {2004y / December / 24, {}},
    // not a date at all
    {2002y / February / 30, {}},
    // the ends of the calendar's range
    {year{1} / January / 1, {}},
    {year{9999} / December / 31, {}},
};
static_assert(std::ranges::all_of(offset_cases,
                                  [](const OffsetCase &c) { return weekend_offset(c.date) == c.offset; }));

// The status texts, byte for byte: ﾌﾘｰ is half-width katakana.
static_assert(status_text(DayKind::free_practice) == "\xE4\xBB\x8A\xE6\x97\xA5\xE3\x81\xAF\xEF\xBE\x8C\xEF\xBE\x98"
                                                     "\xEF\xBD\xB0\xE8\xB5\xB0\xE8\xA1\x8C\xE3\x81\xA7\xE3\x81\x99"
                                                     "\xE3\x80\x82"); // 今日はﾌﾘｰ走行です。
static_assert(status_text(DayKind::qualifying) ==
              "\xE4\xBB\x8A\xE6\x97\xA5\xE3\x81\xAF\xE4\xBA\x88\xE9\x81\xB8\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82");
static_assert(status_text(DayKind::race) ==
              "\xE4\xBB\x8A\xE6\x97\xA5\xE3\x81\xAF\xE6\xB1\xBA\xE5\x8B\x9D\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82");
static_assert(status_text(DayKind::none).empty());

std::string iso(year_month_day d)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                  static_cast<unsigned>(d.day()));
    return buf;
}

// The plain answer, by walking the whole table: the offset from a listed
// Friday no more than two days before.
std::optional<int> offset_by_walking(sys_days d)
{
    for (const RaceWeekend &w : race_weekends) {
        const auto offset = (d - sys_days{w.friday}).count();
        if (offset >= 0 && offset <= 2)
            return static_cast<int>(offset);
    }
    return std::nullopt;
}

// For every date of ten years around the seasons, the binary search, the
// grid's test and the status line's day kind give the plain answer.
TEST(RaceWeekends, LookupsAgreeWithAWalkOverTheTable)
{
    for (sys_days d = sys_days{2001y / January / 1}; d <= sys_days{2010y / December / 31}; d += days{1}) {
        const year_month_day date{d};
        SCOPED_TRACE(iso(date));
        const std::optional<int> expected = offset_by_walking(d);
        ASSERT_EQ(weekend_offset(d), expected);
        ASSERT_EQ(weekend_offset(date), expected);
        ASSERT_EQ(f1_day(d), expected.has_value());
        ASSERT_EQ(yotei(date), expected ? static_cast<DayKind>(*expected + 1) : DayKind::none);
    }
}

} // namespace
} // namespace toriv
