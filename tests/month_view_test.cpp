#include "monthview/month_view.h"
#include "tests/lib/time_zone.h"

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
                {{false, {}, year_month_day{sys_days{friday} + days{d}}}, session_of(static_cast<DayKind>(d + 1))});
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

// What a day's sessions say on hover and to a screen reader, and what a
// line's tooltip says, in Tokyo and in Los Angeles: each session on the
// local day it starts on, at its local time; a floating time as written.
SeasonFile sessions_2025()
{
    const auto at = [](sys_days d, minutes time, Session session) {
        return FileSession{{true, sys_seconds{d + time}, {}}, session};
    };
    return {
        {
            {"Chinese Grand Prix", // a sprint weekend
             {at(2025y / March / 21, 3h + 30min, Session::practice1),
              at(2025y / March / 21, 7h + 30min, Session::sprint_qualifying),
              at(2025y / March / 22, 3h, Session::sprint), at(2025y / March / 22, 7h, Session::qualifying),
              at(2025y / March / 23, 7h, Session::race)}},
            {"Monaco Grand Prix", // an all-day race, a floating time
             {{{false, {}, 2025y / May / 24, true, 14h}, Session::qualifying},
              {{false, {}, 2025y / May / 25}, Session::race}}},
            {"Canadian Grand Prix",
             {at(2025y / June / 13, 17h + 30min, Session::practice1), at(2025y / June / 13, 21h, Session::practice2),
              at(2025y / June / 14, 16h + 30min, Session::practice3), at(2025y / June / 14, 20h, Session::qualifying),
              at(2025y / June / 15, 18h, Session::race)}},
            {"Las Vegas Grand Prix", // midnight in Tokyo; past midnight in Los Angeles
             {at(2025y / November / 21, 15h, Session::practice), at(2025y / November / 23, 6h, Session::race)}},
            {"Dutch Grand Prix", // the last day of a weekend-long event: its date only
             {{{false, {}, 2025y / August / 31}, Session::race}}},
            {"Qatar Grand Prix", {at(2025y / November / 30, 8h, Session::race)}},
            {"Abu Dhabi Grand Prix", {at(2025y / November / 30, 9h + 30min, Session::practice1)}},
        },
        {},
        {}};
}

TEST(MonthView, DayTextsNameEachSessionAtItsLocalTime)
{
    struct Case {
        const char *tz;
        year_month_day date;
        std::string_view tooltip, description;
    };
    constexpr const char *tokyo = "JST-9";
    constexpr const char *los_angeles = "PST8PDT,M3.2.0,M11.1.0";
    // clang-format off
    const Case cases[] = {
        // The Canadian Grand Prix: Saturday to Monday in Tokyo, Friday to Sunday in Los Angeles.
        {tokyo, 2025y / June / 13, "", ""},
        {tokyo, 2025y / June / 14, "カナダＧＰ\nﾌﾘｰ走行1 02:30\nﾌﾘｰ走行2 06:00", "カナダＧＰ、フリー走行1 2時30分、フリー走行2 6時"},
        {tokyo, 2025y / June / 15, "カナダＧＰ\nﾌﾘｰ走行3 01:30\n予選 05:00", "カナダＧＰ、フリー走行3 1時30分、予選 5時"},
        {tokyo, 2025y / June / 16, "カナダＧＰ\n決勝 03:00", "カナダＧＰ、決勝 3時"},
        {los_angeles, 2025y / June / 13, "カナダＧＰ\nﾌﾘｰ走行1 10:30\nﾌﾘｰ走行2 14:00", "カナダＧＰ、フリー走行1 10時30分、フリー走行2 14時"},
        {los_angeles, 2025y / June / 14, "カナダＧＰ\nﾌﾘｰ走行3 09:30\n予選 13:00", "カナダＧＰ、フリー走行3 9時30分、予選 13時"},
        {los_angeles, 2025y / June / 15, "カナダＧＰ\n決勝 11:00", "カナダＧＰ、決勝 11時"},
        {los_angeles, 2025y / June / 16, "", ""},
        // A sprint weekend.
        {tokyo, 2025y / March / 21, "中国ＧＰ\nﾌﾘｰ走行1 12:30\nｽﾌﾟﾘﾝﾄ予選 16:30", "中国ＧＰ、フリー走行1 12時30分、スプリント予選 16時30分"},
        {tokyo, 2025y / March / 22, "中国ＧＰ\nｽﾌﾟﾘﾝﾄ 12:00\n予選 16:00", "中国ＧＰ、スプリント 12時、予選 16時"},
        {tokyo, 2025y / March / 23, "中国ＧＰ\n決勝 16:00", "中国ＧＰ、決勝 16時"},
        // A floating time as the file gives it, anywhere; an all-day race without a time.
        {tokyo, 2025y / May / 24, "モナコＧＰ\n予選 14:00", "モナコＧＰ、予選 14時"},
        {los_angeles, 2025y / May / 24, "モナコＧＰ\n予選 14:00", "モナコＧＰ、予選 14時"},
        {los_angeles, 2025y / May / 25, "モナコＧＰ\n決勝", "モナコＧＰ、決勝"},
        // Practice without a number, at midnight; a race past midnight shows on its first day only.
        {tokyo, 2025y / November / 22, "ラスベガスＧＰ\nﾌﾘｰ走行 00:00", "ラスベガスＧＰ、フリー走行 0時"},
        {los_angeles, 2025y / November / 22, "ラスベガスＧＰ\n決勝 22:00", "ラスベガスＧＰ、決勝 22時"},
        {los_angeles, 2025y / November / 23, "", ""},
        {tokyo, 2025y / August / 31, "オランダＧＰ\n決勝", "オランダＧＰ、決勝"},
        {los_angeles, 2025y / August / 31, "オランダＧＰ\n決勝", "オランダＧＰ、決勝"},
        // Two Grands Prix on one day: each names its own sessions.
        {tokyo, 2025y / November / 30, "カタールＧＰ\n決勝 17:00\nアブダビＧＰ\nﾌﾘｰ走行1 18:30",
         "カタールＧＰ、決勝 17時、アブダビＧＰ、フリー走行1 18時30分"},
        // A built-in year: the day's session alone.
        {tokyo, 2005y / June / 10, "ﾌﾘｰ走行", "フリー走行"},
        {tokyo, 2005y / June / 11, "予選", "予選"},
        {los_angeles, 2005y / June / 12, "決勝", "決勝"},
        {tokyo, 2005y / June / 13, "", ""},
    };
    // clang-format on
    const SeasonFile file = sessions_2025();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tz) + " " + label(c.date.year() / c.date.month()) + "-" +
                     std::to_string(static_cast<unsigned>(c.date.day())));
        tests::Zone zone(c.tz);
        const Seasons seasons = Seasons::from_files({&file, 1});
        const MonthView view = cal_cal(c.date.year() / c.date.month(), c.date, seasons);
        const auto cell = std::ranges::find(view.cells, c.date, &Cell::date);
        ASSERT_NE(cell, view.cells.end());
        EXPECT_EQ(cell->tooltip, c.tooltip);
        EXPECT_EQ(cell->description, c.description);
        EXPECT_EQ(view.status_tooltip, c.tooltip); // today's
        EXPECT_EQ(view.status, status_text(cell->kind));
    }
}

// A line's tooltip: the full name and the race's local date and time; the
// name alone without a race; nothing for the built-in lines.
TEST(MonthView, LineTooltipsGiveTheRace)
{
    struct Case {
        const char *tz;
        year_month shown;
        std::array<std::string_view, 3> tooltips;
    };
    // clang-format off
    const Case cases[] = {
        {"JST-9", 2025y / June, {"カナダＧＰ\n決勝 6/16 03:00", "", ""}},
        {"PST8PDT,M3.2.0,M11.1.0", 2025y / June, {"カナダＧＰ\n決勝 6/15 11:00", "", ""}},
        {"JST-9", 2025y / May, {"モナコＧＰ\n決勝 5/25", "", ""}},
        {"JST-9", 2025y / August, {"オランダＧＰ\n決勝 8/31", "", ""}},
        {"JST-9", 2025y / November, {"ラスベガスＧＰ\n決勝 11/23 15:00", "アブダビＧＰ", "カタールＧＰ\n決勝 11/30 17:00"}},
        {"JST-9", 2005y / July, {"", "", ""}},
        {"JST-9", 2005y / June, {"", "", ""}},
    };
    // clang-format on
    const SeasonFile file = sessions_2025();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tz) + " " + label(c.shown));
        tests::Zone zone(c.tz);
        const MonthView view = cal_cal(c.shown, 2025y / January / 1, Seasons::from_files({&file, 1}));
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(view.line_tooltips[i], c.tooltips[i]) << i;
    }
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
