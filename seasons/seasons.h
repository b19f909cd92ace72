// The seasons read from files, as the month view uses them: for every local
// day with a session, its day kind, and every Grand Prix with its first and
// last local day.
//
// A session belongs to the day on which it starts in the local time zone
// (the system's, honouring TZ): a race at 14:00 in Montréal is a Monday race
// in Tokyo. All-day dates and floating times stand as they are. A day with
// several sessions takes the most important (race > sprint > qualifying >
// free practice).
//
// Files are given in order of precedence, the winning file first. Each year
// belongs to the first file that holds a Grand Prix in it (a Grand Prix is of
// the year of its first day); the later files' Grands Prix of that year are
// set aside. The built-in seasons (2002-2005, 2009) always come from the
// built-in tables: no file day in those years counts.
//
// Example: a file with one Grand Prix "Japanese Grand Prix" whose sessions
// start at 2026-10-09 02:30Z, 2026-10-10 06:00Z and 2026-10-11 05:00Z gives,
// with TZ=Asia/Tokyo, the days 10-09 free practice, 10-10 qualifying and
// 10-11 race, and one Grand Prix from 2026-10-09 to 2026-10-11.
#pragma once

#include "schedule/day_kind.h"
#include "seasons/season_file.h"

#include <chrono>
#include <span>
#include <string>
#include <vector>

namespace toriv {

struct GrandPrixDays {
    std::string name; // as the file gives it, see FileGrandPrix::name
    std::chrono::sys_days first, last;
    friend bool operator==(const GrandPrixDays &, const GrandPrixDays &) = default;
};

// The local calendar day on which a session starts; not ok() for an instant
// the system cannot convert.
std::chrono::year_month_day local_day(const SessionStart &start);

class Seasons {
public:
    Seasons() = default;

    // From the files that were read, the winning file first.
    static Seasons from_files(std::span<const SeasonFile> files);

    // The kind of a day: its most important session, or none.
    DayKind kind_on(std::chrono::sys_days day) const;

    // Every Grand Prix, by first day, then last day, then name.
    std::span<const GrandPrixDays> grands_prix() const { return grands_prix_; }

    bool empty() const { return grands_prix_.empty(); }

    friend bool operator==(const Seasons &, const Seasons &) = default;

private:
    struct Day {
        std::chrono::sys_days day;
        DayKind kind;
        friend bool operator==(const Day &, const Day &) = default;
    };
    std::vector<Day> days_; // sorted by day, one entry a day
    std::vector<GrandPrixDays> grands_prix_;
};

} // namespace toriv
