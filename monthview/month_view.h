// The month view: everything the window shows of one month, computed from the
// shown month, today's date and the seasons read from files.
//
// The grid has 42 cells, six weeks of Sunday to Saturday: cell k stands in
// row k / 7 (0..5) and column k % 7 (0 Sunday .. 6 Saturday). The 1st of the
// shown month sits in row 0 under its own weekday; the cells before it (0 to
// 6 of them) hold the last days of the previous month, the cells after the
// month's end (5 to 14) the first days of the next. Days of the shown month
// are drawn at 12 pt, the neighbours at 9 pt; today is italic and underlined;
// every race-weekend day is light green, every other day light yellow.
//
// A day's kind comes from the built-in weekends in the built-in seasons
// (2002-2005, 2009) and from the seasons read from files in every other
// year; so do the Grand Prix lines of the shown month. File lines read
// "M/DD～DD name" (see grand_prix_line()); a month with more than three
// Grands Prix shows three consecutive ones, from the first that has not
// ended (its last day is before today, as full dates), moved back so that
// three are shown.
//
// Example: cal_cal(2009y/May, 2009y/May/9d) gives cal_day 2009-05-01, a
// Friday (cal_first_wday 6); cells 0..4 hold April 26..30, cell 5 May 1,
// cells 36..41 June 1..6; cell 13 (May 9) is italic and underlined; the
// status reads "今日は予選です。"; the lines are "5/08～10 スペインＧＰ",
// "5/22～24 モナコＧＰ" and "".
//
// Beyond what the grid and lines show, each day with sessions gets a
// tooltip and a description, the status line today's tooltip, and each file
// line its Grand Prix's name and race time as a tooltip (day_texts.h).
//
// The view covers the months first_month (January of year 1) to last_month
// (December of year 9999): four-digit years, well inside what the year box
// and the date types hold, including the days a grid borrows from the
// neighbouring months. Stepping past either end leaves the month as it is.
#pragma once

#include "monthview/day_texts.h"
#include "schedule/month_lines.h"
#include "schedule/race_weekends.h"
#include "seasons/seasons.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace toriv {

struct Rgb {
    std::uint8_t red, green, blue;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

inline constexpr Rgb light_yellow{255, 255, 192}; // an ordinary day
inline constexpr Rgb light_green{128, 255, 128};  // a race-weekend day

inline constexpr int shown_month_pt = 12;
inline constexpr int other_month_pt = 9;

inline constexpr std::chrono::year_month first_month{std::chrono::year{1}, std::chrono::January};
inline constexpr std::chrono::year_month last_month{std::chrono::year{9999}, std::chrono::December};

// Which month a cell's day belongs to, seen from the shown month.
enum class CellMonth : std::uint8_t { previous, shown, next };

struct Cell {
    std::chrono::year_month_day date;
    CellMonth month;
    std::string_view caption; // day of the month, "1".."31"
    int size_pt;              // shown_month_pt or other_month_pt
    bool today;               // drawn italic and underlined
    DayKind kind;             // none, or the day's most important session
    Rgb back;                 // light_green for any kind but none
    // The day's sessions (day_texts.h); empty for a day without any.
    std::string tooltip;
    std::string description;
};

struct MonthView {
    std::chrono::year_month_day cal_day; // the 1st of the shown month
    std::int16_t cal_first_wday;         // 1 Sunday .. 7 Saturday
    std::array<Cell, 42> cells;
    std::string year_text;  // Text1, e.g. "2009"
    std::string month_text; // Text2, "1".."12"
    DayKind today_kind;
    std::string_view status;          // Label5
    std::array<std::string, 3> lines; // Label6, Label7, Label8
    // What each line says to assistive technology where it is more than
    // its text (the full name of a Grand Prix shown by its short form);
    // empty where the text says it all.
    std::array<std::string, 3> spoken_lines;
    // Today's sessions, like a cell's tooltip; empty without any.
    std::string status_tooltip;
    // Each file line's Grand Prix and race (day_texts.h); empty for the
    // built-in lines and empty lines.
    std::array<std::string, 3> line_tooltips;
};

// Whether a month lies in first_month..last_month.
constexpr bool in_view_range(std::chrono::year_month ym)
{
    return ym.ok() && ym >= first_month && ym <= last_month;
}

// The nearest month the view can show: a month out of range, or not ok(),
// becomes first_month or last_month.
std::chrono::year_month clamp_to_view(std::chrono::year_month ym);

// One month back or forward from a shown month; past either end of the range
// the month stays as it is.
std::chrono::year_month step_month(std::chrono::year_month shown, std::chrono::months delta);

// The kind of a day: from the built-in weekends in a built-in season, else
// from the seasons read from files.
DayKind day_kind(std::chrono::year_month_day date, const Seasons &seasons);

// The tooltip and description of a day (day_texts.h): from the built-in
// weekends in a built-in season, else from the seasons read from files.
DayTexts day_texts(std::chrono::year_month_day date, const Seasons &seasons);

// The days of the shown month's grid (clamped into the range), the 42 from
// the Sunday on or before its 1st: with today, every day whose seasons its
// view reads (SeasonYears::covering()).
struct GridDays {
    std::chrono::sys_days first, last;
};
GridDays grid_days(std::chrono::year_month shown);

// The refresh: the whole view of the shown month (clamped into the range) on
// the given day, with the seasons read from files.
MonthView cal_cal(std::chrono::year_month shown, std::chrono::year_month_day today, const Seasons &seasons = {});

} // namespace toriv
