#include "month_view.h"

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
static_assert(year_month_day{sys_days{last_month / 1} + days{41}}.ok());

} // namespace

year_month clamp_to_view(year_month ym)
{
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
    const year_month next = shown + delta;
    return in_view_range(next) ? next : shown;
}

MonthView cal_cal(year_month shown, year_month_day today)
{
    shown = clamp_to_view(shown);

    MonthView view;
    view.cal_day = shown / 1;
    const sys_days first{view.cal_day};
    const unsigned leading = weekday{first}.c_encoding(); // 0..6, Sunday 0
    view.cal_first_wday = static_cast<std::int16_t>(leading + 1);

    // The grid runs through three months: the tail of the previous one, the
    // shown one and the head of the next. Walk them as calendar dates rather
    // than converting each day count back.
    const year_month prev = shown - months{1};
    const unsigned prev_last = static_cast<unsigned>((prev / last).day());
    const unsigned shown_last = static_cast<unsigned>((shown / last).day());
    const year_month next = shown + months{1};
    for (unsigned k = 0; k < view.cells.size(); ++k) {
        year_month_day date;
        if (k < leading)
            date = prev / day{prev_last - leading + 1 + k};
        else if (k - leading < shown_last)
            date = shown / day{k - leading + 1};
        else
            date = next / day{k - leading - shown_last + 1};
        Cell &cell = view.cells[k];
        cell.date = date;
        cell.caption = day_captions[static_cast<unsigned>(date.day())];
        cell.size_pt = k >= leading && k - leading < shown_last ? shown_month_pt : other_month_pt;
        cell.today = date == today;
        cell.back =
            f1_day(first + days{static_cast<int>(k) - static_cast<int>(leading)}) ? light_green : light_yellow;
    }

    view.year_text = std::to_string(static_cast<int>(shown.year()));
    view.month_text = std::to_string(static_cast<unsigned>(shown.month()));
    view.today_kind = yotei(today);
    view.status = status_text(view.today_kind);
    view.lines = grand_prix_lines(shown, today.day());
    return view;
}

} // namespace toriv
