/*
 * Computes a month's MonthView from the shown month, today and the file seasons. cal_cal clamps
 * the month and fills 42 cells from the Sunday on or before the 1st. For each cell, day_kind and
 * day_texts choose the built-in weekends or the file seasons by year. It then sets the status and
 * up to three Grand Prix lines, built-in or through file_lines. clamp_to_view, step_month and
 * grid_days keep every month and grid inside first_month..last_month.
 */
#include "month_view.h"

#include "seasons/grand_prix_names.h"

#include <algorithm>

namespace toriv {

using namespace std::chrono;

namespace {

// clang-format off
constexpr std::array<std::string_view, 32> day_captions{
    "",   "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
    "11", "12", "13", "14", "15", "16", "17", "18", "19", "20", "21",
    "22", "23", "24", "25", "26", "27", "28", "29", "30", "31",
};
// clang-format on

static_assert(year_month_day{sys_days{first_month / 1} - days{6}}.ok());
// Both checks prove that a grid of the first or the last month, reaching 6 days before its 1st or
// 41 days after, still holds valid dates.
static_assert(year_month_day{sys_days{last_month / 1} + days{41}}.ok());

// The lines of a month of the file seasons: the Grands Prix with a day in
// it, earliest first, three at most.
void file_lines(MonthView &view, year_month shown, year_month_day today, const Seasons &seasons)
{
    const sys_days month_first{shown / 1};
    const sys_days month_last{shown / last};
    std::vector<const GrandPrixDays *> touching;
    // The break relies on grands_prix() being ordered by first day; one that ends before the
    // month's 1st is skipped.
    for (const GrandPrixDays &grand_prix : seasons.grands_prix()) {
        if (grand_prix.first > month_last)
            break;
        if (grand_prix.last >= month_first)
            touching.push_back(&grand_prix);
    }
    // Ended: its last day is before today, as full dates (the built-in
    // July 2005 rows go by today's day of the month alone).
    const auto ended = [&](const GrandPrixDays *grand_prix) { return grand_prix->last < sys_days{today}; };
    const std::size_t shown_lines = std::min<std::size_t>(touching.size(), view.lines.size());
    const auto not_ended = static_cast<std::size_t>(std::ranges::find_if_not(touching, ended) - touching.begin());
    // Example: five touching, the first not ended at index 4: start = min(4, 5 - 3) = 2, showing
    // 2..4. If all have ended, find_if_not gives 5, so again the last three.
    const std::size_t start = std::min(not_ended, touching.size() - shown_lines);
    for (std::size_t i = 0; i < shown_lines; ++i) {
        const GrandPrixDays &grand_prix = *touching[start + i];
        GrandPrixLine line =
            grand_prix_line(year_month_day{grand_prix.first}, year_month_day{grand_prix.last}, grand_prix.name);
        // The text up to and including its first space, "5/08～10 "; without a space, npos + 1
        // wraps to 0 and dates is empty.
        const std::string dates = line.text.substr(0, line.text.find(' ') + 1);
        if (line.text != dates + line.spoken)
            view.spoken_lines[i] = dates + line.spoken;
        view.lines[i] = std::move(line.text);
        // The index comes from the pointer's place in grands_prix(), which every pointer in
        // touching points into.
        view.line_tooltips[i] =
            line_tooltip(static_cast<std::size_t>(&grand_prix - seasons.grands_prix().data()), seasons);
    }
}

} // namespace

year_month clamp_to_view(year_month ym)
{
    // A bad month keeps its year: 2009 with month 13 becomes 2009/January, then the range check
    // applies.
    if (!ym.month().ok())
        ym = ym.year() / January;
    if (ym < first_month)
        return first_month;
    if (ym > last_month)
        return last_month;
    return ym;
}

year_month step_month(year_month shown, months delta)
{
    shown = clamp_to_view(shown);
    // The sum normalises: December 9999 plus one month is January 10000, out of range, so shown
    // stays.
    const year_month next = shown + delta;
    return in_view_range(next) ? next : shown;
}

DayKind day_kind(year_month_day date, const Seasons &seasons)
{
    if (!date.ok())
        return DayKind::none;
    if (built_in_season(date.year()))
        return yotei(date);
    return seasons.kind_on(sys_days{date});
}

DayTexts day_texts(year_month_day date, const Seasons &seasons)
{
    if (!date.ok())
        return {};
    // A built-in day of kind none gets empty texts, like a day without sessions.
    if (built_in_season(date.year()))
        return yotei(date) != DayKind::none ? built_in_day_texts(yotei(date)) : DayTexts{};
    return file_day_texts(sys_days{date}, seasons);
}

GridDays grid_days(year_month shown)
{
    const sys_days first{clamp_to_view(shown) / 1};
    // c_encoding counts Sunday as 0: May 1 2009, a Friday, gives 5, so the grid starts on April
    // 26.
    const sys_days sunday = first - days{weekday{first}.c_encoding()};
    return {sunday, sunday + days{41}};
}

MonthView cal_cal(year_month shown, year_month_day today, const Seasons &seasons)
{
    shown = clamp_to_view(shown);

    MonthView view;
    view.cal_day = shown / 1;
    const sys_days first{view.cal_day};
    const unsigned leading = weekday{first}.c_encoding(); // 0..6, Sunday 0
    view.cal_first_wday = static_cast<std::int16_t>(leading + 1);

    for (unsigned k = 0; k < view.cells.size(); ++k) {
        // Cell k lies k - leading days from the 1st: with leading 5, cell 0 is April 26 and cell 5
        // is May 1.
        const year_month_day date{first + days{static_cast<int>(k) - static_cast<int>(leading)}};
        const year_month date_month = date.year() / date.month();
        Cell &cell = view.cells[k];
        cell.date = date;
        cell.month = date_month < shown   ? CellMonth::previous
                     : date_month > shown ? CellMonth::next
                                          : CellMonth::shown;
        cell.caption = day_captions[static_cast<unsigned>(date.day())];
        cell.size_pt = cell.month == CellMonth::shown ? shown_month_pt : other_month_pt;
        cell.today = date == today;
        cell.kind = day_kind(date, seasons);
        cell.back = cell.kind != DayKind::none ? light_green : light_yellow;
        // Texts are read only for days with a kind; every other cell keeps empty strings.
        if (cell.kind != DayKind::none) {
            DayTexts texts = day_texts(date, seasons);
            cell.tooltip = std::move(texts.tooltip);
            cell.description = std::move(texts.description);
        }
    }

    view.year_text = std::to_string(static_cast<int>(shown.year()));
    view.month_text = std::to_string(static_cast<unsigned>(shown.month()));
    view.today_kind = day_kind(today, seasons);
    view.status = status_text(view.today_kind);
    if (view.today_kind != DayKind::none)
        view.status_tooltip = day_texts(today, seasons).tooltip;
    // Built-in lines need today's day alone; file lines compare full dates, so a today that is not
    // ok() leaves them empty.
    if (built_in_season(shown.year())) {
        const GrandPrixLines lines = grand_prix_lines(shown, today.day());
        for (std::size_t i = 0; i < lines.size(); ++i)
            view.lines[i] = lines[i];
    } else if (today.ok()) {
        file_lines(view, shown, today, seasons);
    }
    return view;
}

} // namespace toriv
