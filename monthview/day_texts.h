// What a day's sessions say beyond the grid's colour: the tooltip of a day
// cell and of the status line, the accessible description of a day cell,
// and the tooltip of a Grand Prix line.
//
// The tooltip writes like the status line, in half-width katakana: the
// Grand Prix's Japanese name on the first line (none for a built-in weekend,
// whose days have no name of their own), then one line a session in start
// order with its local start time, 24-hour: "ﾌﾘｰ走行1 20:30",
// "ｽﾌﾟﾘﾝﾄ予選 16:30", "予選 15:00", "ｽﾌﾟﾘﾝﾄ 12:00", "決勝 03:00"; a session
// without a time (all-day dates, the days of a weekend-long event, the
// built-in years) alone, "ﾌﾘｰ走行" for
// free practice without a number. A day whose sessions belong to two Grands
// Prix names each before its sessions. The description says the same in the
// words of the cells' accessible names, full-width, its parts joined by
// "、", times as "1時30分", "5時": "カナダＧＰ、フリー走行3 1時30分、予選 5時".
// A day without sessions has neither.
//
// A line's tooltip is the Grand Prix's full name and its race's local date
// and time: "カナダＧＰ\n決勝 6/16 03:00"; the name alone without a race.
#pragma once

#include "schedule/calendar_words.h"
#include "schedule/session.h"
#include "seasons/seasons.h"

#include <chrono>
#include <string>
#include <string_view>

namespace toriv {

struct DayTexts {
    std::string tooltip;
    std::string description;
};

// The texts of a day of the seasons read from files.
DayTexts file_day_texts(std::chrono::sys_days day, const Seasons &seasons);

// The texts of a day of a built-in weekend: its session alone.
DayTexts built_in_day_texts(DayKind kind);

// The tooltip of the line of a Grand Prix, by its index in
// seasons.grands_prix().
std::string line_tooltip(std::size_t grand_prix, const Seasons &seasons);

} // namespace toriv
