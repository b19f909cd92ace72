/*
 * Builds a grid cell's spoken Japanese name from the Day the month view gave it: date, weekday,
 * today, neighbouring month and session kind, joined with "、". set_day() tells the caller whether
 * the day changed, so an unchanged cell can be left alone.
 */
#include "day_cell.h"

#include "schedule/calendar_words.h"

namespace toriv {

using namespace std::chrono;

// column % 7 keeps any column on a weekday: 0 is Sunday, 6 Saturday, and 7 wraps to Sunday again.
QString spoken_weekday(unsigned column)
{
    // Sunday first, like the grid's columns: "日曜日".
    const std::string_view kanji = weekday_kanji(weekday{column % 7});
    return QString::fromUtf8(kanji.data(), static_cast<qsizetype>(kanji.size())) + QStringLiteral("曜日");
}

bool DayCell::set_day(const Day &day)
{
    // Equal days, compared member by member, leave the cell as it is and report no change.
    if (day == day_)
        return false;
    day_ = day;
    return true;
}

QString DayCell::spoken_name() const
{
    const year_month_day d = day_.date;
    // c_encoding() counts from Sunday as 0, the grid's column order: 2009-05-09 gives 6, "土曜日".
    QString name = QStringLiteral("%1年%2月%3日 %4")
                       .arg(static_cast<int>(d.year()))
                       .arg(static_cast<unsigned>(d.month()))
                       .arg(static_cast<unsigned>(d.day()))
                       .arg(spoken_weekday(weekday{sys_days{d}}.c_encoding()));
    if (day_.today)
        name += QStringLiteral("、今日");
    if (day_.month == CellMonth::previous)
        name += QStringLiteral("、前の月");
    else if (day_.month == CellMonth::next)
        name += QStringLiteral("、次の月");
    switch (day_.kind) {
    case DayKind::free_practice:
        name += QStringLiteral("、フリー走行");
        break;
    case DayKind::qualifying:
        name += QStringLiteral("、予選");
        break;
    case DayKind::race:
        name += QStringLiteral("、決勝");
        break;
    case DayKind::sprint:
        name += QStringLiteral("、スプリント");
        break;
    case DayKind::none:
        break;
    }
    return name;
}

} // namespace toriv
