// A day cell of the grid: a label that also knows the day it shows, as the
// month view worked it out, so that its accessible name can tell in words
// what the cell shows by colour and type: the full date with its weekday,
// whether it is today, in the previous or the next month, and which session
// day it is. Example: "2009年5月9日 土曜日、今日、予選".
#pragma once

#include "monthview/month_view.h"

#include <QLabel>
#include <QString>

#include <chrono>

namespace toriv {

// A weekday as spoken, by its column: 0 Sunday .. 6 Saturday.
QString spoken_weekday(unsigned column);

class DayCell : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    struct Day {
        std::chrono::year_month_day date{}; // 0000-00-00 until the first refresh
        CellMonth month = CellMonth::shown;
        bool today = false;
        DayKind kind = DayKind::none;
        friend bool operator==(const Day &, const Day &) = default;
    };

    const Day &day() const { return day_; }
    // Takes the day the cell now shows; true when it differs from the last.
    bool set_day(const Day &day);

    // The accessible name.
    QString spoken_name() const;

private:
    Day day_;
};

} // namespace toriv
