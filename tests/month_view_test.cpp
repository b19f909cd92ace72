#include "monthview/month_view.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace toriv {
namespace {

using namespace std::chrono;

std::string label(year_month ym)
{
    return std::to_string(static_cast<int>(ym.year())) + "-" + std::to_string(static_cast<unsigned>(ym.month()));
}

unsigned days_in(year_month ym)
{
    return static_cast<unsigned>((ym / last).day());
}

// The grid's invariants for every month of a span of years and for the ends
// of the range.
void check_grid(year_month ym, const MonthView &v)
{
    SCOPED_TRACE(label(ym));
    ASSERT_EQ(v.cal_day, ym / 1);
    const unsigned leading = static_cast<unsigned>(v.cal_first_wday - 1);
    ASSERT_LE(leading, 6u);
    EXPECT_EQ(v.cells[leading].date, ym / 1);
    const unsigned trailing = 42 - leading - days_in(ym);
    EXPECT_GE(trailing, 5u);
    EXPECT_LE(trailing, 14u);
    for (unsigned k = 0; k < 42; ++k) {
        const Cell &c = v.cells[k];
        ASSERT_TRUE(c.date.ok()) << k;
        EXPECT_EQ(weekday{sys_days{c.date}}.c_encoding(), k % 7) << k;
        if (k > 0) {
            EXPECT_EQ(sys_days{c.date} - sys_days{v.cells[k - 1].date}, days{1}) << k;
        }
        const bool in_month = k >= leading && k < leading + days_in(ym);
        EXPECT_EQ(c.size_pt, in_month ? 12 : 9) << k;
        EXPECT_EQ(c.caption, std::to_string(static_cast<unsigned>(c.date.day()))) << k;
    }
    EXPECT_EQ(v.year_text, std::to_string(static_cast<int>(ym.year())));
    EXPECT_EQ(v.month_text, std::to_string(static_cast<unsigned>(ym.month())));
}

TEST(MonthView, GridInvariantsOverEveryMonth)
{
    const year_month_day today = 2026y / December / 12;
    for (year_month ym = 1999y / January; ym <= 2012y / December; ym += months{1})
        check_grid(ym, cal_cal(ym, today));
    for (year_month ym : {first_month, first_month + months{1}, last_month - months{1}, last_month})
        check_grid(ym, cal_cal(ym, today));
}

TEST(MonthView, EdgeMonths)
{
    struct Case {
        year_month shown;
        year_month_day cell0;
        std::set<unsigned> green;
    };
    const Case cases[] = {
        // starts on a Sunday: no leading cell
        {2009y / March, 2009y / March / 1, {26, 27, 28, 33, 34, 35}},
        // starts on a Saturday: six leading cells, the first a race Sunday
        {2009y / August, 2009y / July / 26, {0, 26, 27, 28, 33, 34, 35}},
        // four rows of February, then two rows of March
        {2009y / February, 2009y / February / 1, {}},
        // leap February from a Sunday; March 5..7 at 9 pt
        {2004y / February, 2004y / February / 1, {33, 34, 35}},
        // the first listed weekend among the next month's cells
        {2002y / February, 2002y / January / 27, {33, 34, 35}},
        {2009y / October, 2009y / September / 27, {0, 5, 6, 7, 19, 20, 21, 33, 34, 35}},
        // the Friday and Saturday of the weekend that ends on the 1st are not in the grid
        {2009y / November, 2009y / November / 1, {0}},
        // December runs into January of the next year, January back into December
        {2004y / December, 2004y / November / 28, {}},
        {2003y / January, 2002y / December / 29, {}},
        // a year without a season
        {2007y / March, 2007y / February / 25, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(label(c.shown));
        const MonthView v = cal_cal(c.shown, 2026y / December / 12);
        check_grid(c.shown, v);
        EXPECT_EQ(v.cells[0].date, c.cell0);
        std::set<unsigned> green;
        for (unsigned k = 0; k < 42; ++k) {
            EXPECT_TRUE(v.cells[k].back == light_green || v.cells[k].back == light_yellow) << k;
            if (v.cells[k].back == light_green)
                green.insert(k);
        }
        EXPECT_EQ(green, c.green);
    }
}

TEST(MonthView, TodayIsItalicUnderlinedWhereverItStands)
{
    struct Case {
        const char *name;
        year_month shown;
        year_month_day today;
        int cell; // -1: not in the grid
        int size_pt;
    };
    const Case cases[] = {
        {"in the shown month", 2009y / May, 2009y / May / 9, 13, 12},
        {"among the leading cells", 2009y / May, 2009y / April / 28, 2, 9},
        {"among the trailing cells", 2009y / May, 2009y / June / 6, 41, 9},
        {"a year earlier", 2009y / May, 2008y / May / 9, -1, 0},
        {"just past the grid", 2009y / May, 2009y / June / 7, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MonthView v = cal_cal(c.shown, c.today);
        for (int k = 0; k < 42; ++k) {
            EXPECT_EQ(v.cells[static_cast<unsigned>(k)].today, k == c.cell) << k;
        }
        if (c.cell >= 0) {
            EXPECT_EQ(v.cells[static_cast<unsigned>(c.cell)].size_pt, c.size_pt);
        }
    }
}

// The status line tells today's kind whatever month is shown; the lines
// belong to the shown month.
TEST(MonthView, StatusFollowsTodayLinesFollowTheShownMonth)
{
    const year_month_day race_day = 2009y / November / 1;
    for (year_month ym : {2009y / November, 1990y / June, 2026y / December}) {
        SCOPED_TRACE(label(ym));
        const MonthView v = cal_cal(ym, race_day);
        EXPECT_EQ(v.today_kind, DayKind::race);
        EXPECT_EQ(v.status, "今日は決勝です。");
    }
    EXPECT_EQ(cal_cal(2009y / May, 2009y / November / 1).lines[0], "5/08～10 スペインＧＰ");
    EXPECT_EQ(cal_cal(2009y / May, 2009y / November / 2).status, "");
    // July 2005 by today's day of the month alone, whatever today's month and year
    EXPECT_EQ(cal_cal(2005y / July, 2009y / April / 20).lines[0], "7/08～10 イギリスＧＰ");
    EXPECT_EQ(cal_cal(2005y / July, 2026y / February / 15).lines[0], "7/01～03 フランスＧＰ");
}

// Seasons from files, built from all-day sessions so that no time zone
// matters: Friday practice, Saturday qualifying, Sunday race.
SeasonFile weekends(std::initializer_list<std::pair<const char *, year_month_day>> fridays)
{
    SeasonFile file;
    for (const auto &[name, friday] : fridays) {
        FileGrandPrix grand_prix{name, {}};
        for (int d = 0; d < 3; ++d)
            grand_prix.sessions.push_back(
                {{false, {}, year_month_day{sys_days{friday} + days{d}}}, static_cast<DayKind>(d + 1)});
        file.grands_prix.push_back(std::move(grand_prix));
    }
    return file;
}

TEST(MonthView, FileSeasonsMarkTheirDaysAndFillTheLines)
{
    const SeasonFile file = weekends({{"Japanese Grand Prix", 2026y / October / 9},
                                      {"United States Grand Prix", 2026y / October / 23},
                                      {"Mexico City Grand Prix", 2026y / October / 30},
                                      {"São Paulo Grand Prix", 2026y / November / 6}});
    const Seasons seasons = Seasons::from_files({&file, 1});

    const MonthView october = cal_cal(2026y / October, 2026y / October / 10, seasons);
    check_grid(2026y / October, october);
    // October 2026 begins on a Thursday: cell 4 is the 1st.
    for (unsigned k = 0; k < 42; ++k) {
        const int d = static_cast<int>(k) - 3; // 1..31 in October, 32.. in November
        const bool race_weekend = (d >= 9 && d <= 11) || (d >= 23 && d <= 25) || (d >= 30 && d <= 32) || d >= 37;
        EXPECT_EQ(october.cells[k].back, race_weekend ? light_green : light_yellow) << k;
    }
    EXPECT_EQ(october.cells[13].kind, DayKind::qualifying);
    EXPECT_EQ(october.today_kind, DayKind::qualifying);
    EXPECT_EQ(october.status, "今日は予選です。");
    EXPECT_EQ(october.lines[0], "10/09～11 日本ＧＰ");
    EXPECT_EQ(october.lines[1], "10/23～25 アメリカＧＰ");
    EXPECT_EQ(october.lines[2], "10/30～11/01 メキシコＧＰ");
    EXPECT_EQ(october.spoken_lines[0], "");
    EXPECT_EQ(october.spoken_lines[2], "10/30～11/01 メキシコシティＧＰ");

    // A Grand Prix over a month's end is listed in both months.
    const MonthView november = cal_cal(2026y / November, 2026y / October / 10, seasons);
    EXPECT_EQ(november.lines[0], "10/30～11/01 メキシコＧＰ");
    EXPECT_EQ(november.lines[1], "11/06～08 サンパウロＧＰ");
    EXPECT_EQ(november.lines[2], "");
    EXPECT_EQ(november.cells[0].kind, DayKind::race); // Sunday the 1st
}

// Four Grands Prix and three lines: three consecutive ones, from the first
// that has not ended by today (full dates, unlike the built-in July 2005
// rows), moved back to show three.
TEST(MonthView, AMonthOfFourGrandsPrixShowsThreeThatMatter)
{
    const SeasonFile file = weekends({{"Austrian Grand Prix", 2027y / July / 2},
                                      {"British Grand Prix", 2027y / July / 9},
                                      {"Hungarian Grand Prix", 2027y / July / 16},
                                      {"Belgian Grand Prix", 2027y / July / 23}});
    const Seasons seasons = Seasons::from_files({&file, 1});
    struct Case {
        year_month_day today;
        const char *first_line;
    };
    const Case cases[] = {
        {2027y / July / 1, "7/02～04 オーストリアＧＰ"},
        {2027y / July / 4, "7/02～04 オーストリアＧＰ"}, // its race day: not ended yet
        {2027y / July / 5, "7/09～11 イギリスＧＰ"},     // the first has ended
        {2027y / July / 19, "7/09～11 イギリスＧＰ"},    // moved back so that three are shown
        {2027y / July / 31, "7/09～11 イギリスＧＰ"},
        {2027y / May / 20, "7/02～04 オーストリアＧＰ"}, // months ahead: none has ended, whatever the day
        {2027y / June / 30, "7/02～04 オーストリアＧＰ"},
        {2026y / December / 25, "7/02～04 オーストリアＧＰ"},
        {2027y / August / 3, "7/09～11 イギリスＧＰ"}, // every one has ended
        {2030y / January / 1, "7/09～11 イギリスＧＰ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(label(c.today.year() / c.today.month()) + "/" + std::to_string(unsigned{c.today.day()}));
        const MonthView v = cal_cal(2027y / July, c.today, seasons);
        EXPECT_EQ(v.lines[0], c.first_line);
        EXPECT_NE(v.lines[2], "");
    }

    // Viewing October 2026 on 20 May 2026 shows the coming 10/04 日本ＧＰ.
    const SeasonFile october = weekends({{"Japanese Grand Prix", 2026y / October / 2},
                                         {"Chinese Grand Prix", 2026y / October / 9},
                                         {"United States Grand Prix", 2026y / October / 16},
                                         {"Mexico City Grand Prix", 2026y / October / 23}});
    const MonthView v = cal_cal(2026y / October, 2026y / May / 20, Seasons::from_files({&october, 1}));
    EXPECT_EQ(v.lines[0], "10/02～04 日本ＧＰ");
}

// A file's days in a built-in season change nothing there.
TEST(MonthView, FileSeasonsLeaveTheBuiltInSeasonsAsTheyAre)
{
    const SeasonFile file = weekends({{"Japanese Grand Prix", 2009y / October / 9},
                                      {"Mexican Grand Prix", 2009y / October / 23},
                                      {"Abu Dhabi Grand Prix", 2010y / January / 1}});
    const Seasons seasons = Seasons::from_files({&file, 1});
    for (year_month ym : {2009y / October, 2009y / December}) {
        SCOPED_TRACE(label(ym));
        const MonthView with = cal_cal(ym, 2009y / October / 10, seasons);
        const MonthView without = cal_cal(ym, 2009y / October / 10);
        EXPECT_EQ(with.lines, without.lines);
        EXPECT_EQ(with.status, without.status);
        for (unsigned k = 0; k < 42; ++k) {
            const sys_days d{with.cells[k].date};
            const bool file_day = d >= sys_days{2010y / January / 1} && d <= sys_days{2010y / January / 3};
            EXPECT_EQ(with.cells[k].back == without.cells[k].back, !file_day) << k;
        }
    }
}

TEST(MonthView, StepsAndRangeEnds)
{
    struct Case {
        year_month from;
        int delta;
        year_month to;
    };
    const Case cases[] = {
        {2009y / December, +1, 2010y / January},
        {2002y / January, -1, 2001y / December},
        {2009y / March, -1, 2009y / February},
        {first_month, -1, first_month},
        {first_month, +1, 1y / February},
        {last_month, +1, last_month},
        {last_month, -1, 9999y / November},
        {9999y / November, +1, last_month},
        // out of range or not a month: brought to the nearest end first
        {year{-40} / May, +1, first_month + months{1}},
        {year{20000} / May, -1, last_month - months{1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(label(c.from) + (c.delta > 0 ? " +1" : " -1"));
        EXPECT_EQ(step_month(c.from, months{c.delta}), c.to);
    }

    year_month ym = 2026y / March;
    for (int i = 0; i < 12; ++i)
        ym = step_month(ym, months{1});
    EXPECT_EQ(ym, 2027y / March);
    for (int i = 0; i < 12; ++i)
        ym = step_month(ym, months{-1});
    EXPECT_EQ(ym, 2026y / March);

    // a view is never asked of a month outside the range, nor of a garbage one
    EXPECT_EQ(cal_cal(year{-32768} / January, 2026y / December / 12).cal_day, first_month / 1);
    EXPECT_EQ(cal_cal(year{32767} / December, 2026y / December / 12).cal_day, last_month / 1);
    EXPECT_EQ(cal_cal(2009y / month{13}, 2026y / December / 12).cal_day, 2009y / January / 1);
}

} // namespace
} // namespace toriv
