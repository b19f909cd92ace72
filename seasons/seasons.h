// The seasons read from files, as the month view uses them: for every local
// day with a session, its day kind and each session starting on it (with its
// local start time where the file gives one, and its Grand Prix), and every
// Grand Prix with its first and last local day and the name it is shown by.
//
// A session belongs to the day on which it starts in the local time zone
// (the system's, honouring TZ): a race at 14:00 in Montréal is a Monday race
// in Tokyo, at 03:00. All-day dates and floating times stand as they are. A
// day with several sessions takes the most important (race > sprint >
// qualifying > free practice).
//
// Files are given in order of precedence, the winning file first, and one
// rule decides, for each year and each Grand Prix, which file shows it (a
// Grand Prix is of the year of its first local day):
//  - a file that holds at least season_grands_prix Grands Prix of a year is a
//    season of that year; the best-ranked season of a year is its base;
//  - a season hides the lower-ranked Grands Prix of its year that fall
//    between its own first and last Grand Prix, so a race the base does not
//    list is not shown (a cancelled race drops out with an updated feed),
//    while a feed of the coming races leaves the months before it alone;
//  - a file with fewer Grands Prix of the year, ranked above the base, adds
//    its Grands Prix or replaces the same Grand Prix of a lower-ranked file:
//    the same entry of the names table (shown_grand_prix_name(), or the same
//    name where the table does not know it), or overlapping days; one ranked
//    below the base is set aside for that year. Without a base, every file
//    adds its Grands Prix the same way.
// The built-in seasons (2002-2005, 2009) always come from the built-in
// tables: no file day in those years counts.
//
// Example: a file with one Grand Prix "Japanese Grand Prix" whose sessions
// start at 2026-10-09 02:30Z, 2026-10-10 06:00Z and 2026-10-11 05:00Z gives,
// with TZ=Asia/Tokyo, the days 10-09 free practice, 10-10 qualifying and
// 10-11 race, and one Grand Prix from 2026-10-09 to 2026-10-11 shown as
// "日本ＧＰ"; sessions_on(10-11) is the race at 14:00 of Grand Prix 0.
#pragma once

#include "schedule/day_kind.h"
#include "seasons/season_file.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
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

// The local day and time of day at which a session starts: an instant in the
// local zone, a floating time as it stands, no time for an all-day date.
struct LocalStart {
    std::chrono::year_month_day day; // not ok() when it cannot be converted
    bool timed = false;
    std::chrono::minutes time{}; // 0..1439 when timed
};
LocalStart local_start(const SessionStart &start);

// A session as a day shows it.
struct DaySession {
    Session session = Session::none;
    bool timed = false;
    std::chrono::minutes time{};  // local time of day when timed
    std::uint32_t grand_prix = 0; // index into Seasons::grands_prix()
    friend bool operator==(const DaySession &, const DaySession &) = default;
};

// A session of a shown Grand Prix that starts at an instant (a time in UTC
// or in a zone), for what needs the instant itself: the reminders.
struct TimedSession {
    std::chrono::sys_seconds start;
    Session session = Session::none;
    std::uint32_t grand_prix = 0; // index into Seasons::grands_prix()
    friend bool operator==(const TimedSession &, const TimedSession &) = default;
};

// The fewest Grands Prix of a year that make a file a season of that year.
inline constexpr std::size_t season_grands_prix = 4;

class Seasons {
public:
    Seasons() = default;

    // From the files that were read, the winning file first.
    static Seasons from_files(std::span<const SeasonFile> files);

    // The kind of a day: its most important session, or none.
    DayKind kind_on(std::chrono::sys_days day) const;

    // The sessions that start on a day: the untimed first, then by time.
    std::span<const DaySession> sessions_on(std::chrono::sys_days day) const;

    // Every Grand Prix, by first day, then last day, then name.
    std::span<const GrandPrixDays> grands_prix() const { return grands_prix_; }

    // The name a Grand Prix is shown by, in full (shown_grand_prix_name()),
    // by its index in grands_prix().
    const std::string &shown_name(std::size_t grand_prix) const { return shown_names_[grand_prix]; }

    // The sessions of the shown Grands Prix that start at an instant, by
    // instant; floating times and all-day dates are not among them.
    std::span<const TimedSession> timed_sessions() const { return timed_; }

    bool empty() const { return grands_prix_.empty(); }

    friend bool operator==(const Seasons &, const Seasons &) = default;

private:
    struct Day {
        std::chrono::sys_days day;
        DayKind kind;
        std::uint32_t first_session, sessions; // in sessions_
        friend bool operator==(const Day &, const Day &) = default;
    };
    std::vector<Day> days_; // sorted by day, one entry a day
    std::vector<DaySession> sessions_;
    std::vector<GrandPrixDays> grands_prix_;
    std::vector<std::string> shown_names_; // one a Grand Prix
    std::vector<TimedSession> timed_;      // by start
};

} // namespace toriv
