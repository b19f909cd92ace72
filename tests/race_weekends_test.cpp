#include "schedule/race_weekends.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace toriv {
namespace {

using namespace std::chrono;

std::string iso(year_month_day d)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                  static_cast<unsigned>(d.day()));
    return buf;
}

TEST(RaceWeekends, WeekendOffsetOfListedAndNeighbouringDays)
{
    struct Case {
        year_month_day date;
        std::optional<int> offset;
    };
    const Case cases[] = {
        {2002y / March / 1, 0},        {2002y / March / 2, 1},       {2002y / March / 3, 2},
        {2002y / February / 28, {}},   {2002y / March / 4, {}},
        // weekends that cross a month end keep their offsets
        {2002y / August / 31, 1},      {2002y / September / 1, 2},   {2003y / June / 1, 2},
        {2009y / October / 30, 0},     {2009y / November / 1, 2},    {2009y / November / 2, {}},
        // weekends one week apart stay separate
        {2002y / July / 21, 2},        {2002y / July / 22, {}},      {2002y / July / 25, {}},
        {2002y / July / 26, 0},
        // same month and day as a listed day, in a year without a season
        {2007y / March / 1, {}},       {2001y / March / 2, {}},      {2010y / March / 27, {}},
        // a season's own year, outside its weekends
        {2003y / January / 15, {}},    {2004y / December / 24, {}},
        // not a date at all
        {2002y / February / 30, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(iso(c.date));
        EXPECT_EQ(weekend_offset(c.date), c.offset);
    }
}

// Over ten years around the seasons, the grid's mark and the status line
// agree on every date, a marked day's kind matches its weekday, and the days
// either side of every weekend are ordinary.
TEST(RaceWeekends, F1DayAndYoteiAgreeOnEveryDate)
{
    int marked = 0;
    for (sys_days d = sys_days{2001y / January / 1}; d <= sys_days{2010y / December / 31}; d += days{1}) {
        const year_month_day date{d};
        const DayKind kind = yotei(date);
        SCOPED_TRACE(iso(date));
        ASSERT_EQ(f1_day(date), kind != DayKind::none);
        if (kind == DayKind::none) {
            EXPECT_TRUE(status_text(kind).empty());
            continue;
        }
        ++marked;
        const weekday wd{d};
        EXPECT_EQ(kind, wd == Friday ? DayKind::free_practice : wd == Saturday ? DayKind::qualifying : DayKind::race);
        if (wd == Friday) {
            EXPECT_FALSE(f1_day(year_month_day{d - days{1}}));
        }
        if (wd == Sunday) {
            EXPECT_FALSE(f1_day(year_month_day{d + days{1}}));
        }
        const int y = static_cast<int>(date.year());
        EXPECT_TRUE(y == 2002 || y == 2003 || y == 2004 || y == 2005 || y == 2009);
    }
    EXPECT_EQ(marked, 261);
}

TEST(RaceWeekends, StatusTextsAreExactBytes)
{
    // 今日はﾌﾘｰ走行です。 with half-width katakana ﾌﾘｰ
    EXPECT_EQ(status_text(yotei(2009y / October / 30)),
              "\xE4\xBB\x8A\xE6\x97\xA5\xE3\x81\xAF\xEF\xBE\x8C\xEF\xBE\x98\xEF\xBD\xB0"
              "\xE8\xB5\xB0\xE8\xA1\x8C\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82");
    // 今日は予選です。
    EXPECT_EQ(status_text(yotei(2009y / October / 31)),
              "\xE4\xBB\x8A\xE6\x97\xA5\xE3\x81\xAF\xE4\xBA\x88\xE9\x81\xB8\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82");
    // 今日は決勝です。
    EXPECT_EQ(status_text(yotei(2009y / November / 1)),
              "\xE4\xBB\x8A\xE6\x97\xA5\xE3\x81\xAF\xE6\xB1\xBA\xE5\x8B\x9D\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82");
    EXPECT_EQ(status_text(yotei(2009y / November / 2)), "");
}

} // namespace
} // namespace toriv
