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
// Files are given in order of rank, the best first, and one rule (its
// reasons beside the code, in seasons.cpp) decides what each shows; a Grand
// Prix is of the year of its first local day (two files' same Grand Prix
// over New Year, whose first days fall in two years, of the earlier):
//  - each Grand Prix is shown from the best-ranked file that lists it: the
//    same entry of the names table (shown_grand_prix_name(), or the same
//    name where the table does not know it), or days in common;
//  - a lower-ranked file's sessions of that Grand Prix on the same race
//    weekend, of kinds the better file does not list, stay (a feed of the
//    races keeps the practice and qualifying below it); a Grand Prix that a
//    better file puts on another weekend is moved there, all its days;
//  - a Grand Prix that no better file lists stays, unless a better file
//    calls it off (SeasonFile::cancelled), or is plainly the whole season
//    where it falls: between its own first and last Grand Prix of the year
//    it lists season_grands_prix or more of the lower file's Grands Prix
//    and misses at most one in five. So a feed of the sprint weekends, of a
//    few chosen races or of the races to come removes nothing, and a
//    user's correction of one race stands until a better file lists it.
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
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace toriv {

struct GrandPrixDays {
    std::string name; // as the file gives it, see FileGrandPrix::name
    std::chrono::sys_days first, last;
    friend bool operator==(const GrandPrixDays &, const GrandPrixDays &) = default;
};

// The local day and time of day at which a session starts: an instant in the
// local zone, a floating time as it stands, no time for an all-day date.
struct LocalStart {
    std::chrono::year_month_day day; // not ok() when it cannot be converted
    bool timed = false;
    std::chrono::minutes time{}; // 0..1439 when timed
};
LocalStart local_start(const SessionStart &start);

// The instant a session starts at: its own for a time in UTC or in a zone; a
// floating time placed in the local zone as it is now (so, read again after
// the zone changed, it moves with it: a floating 15:00 is 06:00Z in Tokyo,
// 14:00Z in London in summer); none for an all-day date, which has no time.
// A floating time that the zone skips (the hour clocks go forward) is read
// as the C library's mktime() reads it, an hour later.
std::optional<std::chrono::sys_seconds> start_instant(const SessionStart &start);

// A session as a day shows it.
struct DaySession {
    Session session = Session::none;
    bool timed = false;
    std::chrono::minutes time{};  // local time of day when timed
    std::uint32_t grand_prix = 0; // index into Seasons::grands_prix()
    friend bool operator==(const DaySession &, const DaySession &) = default;
};

// A session of a shown Grand Prix that has a time (start_instant()), for
// what needs the instant itself: the reminders.
struct TimedSession {
    std::chrono::sys_seconds start;
    Session session = Session::none;
    std::uint32_t grand_prix = 0; // index into Seasons::grands_prix()
    friend bool operator==(const TimedSession &, const TimedSession &) = default;
};

// The fewest Grands Prix of a year that make a file a season of that year:
// the fewest a file must share with a lower-ranked one to be read as the
// whole season over its stretch of the year, and what an added file is
// stored as (season_store.h).
inline constexpr std::size_t season_grands_prix = 4;

// Years of Grands Prix, first to last, both included.
struct YearRange {
    int first = -32768, last = 32767;
    bool holds(int y) const { return y >= first && y <= last; }
};

class Seasons {
public:
    Seasons() = default;

    // From the files that were read, the winning file first: the Grands
    // Prix of the years in only. The rule weighs each year alone, so the
    // Grands Prix of a year are the same whichever other years the files
    // hold, as long as they hold every Grand Prix that can fall in it.
    static Seasons from_files(std::span<const SeasonFile> files, YearRange only = {});

    // Adds the Grands Prix of other years (from_files() of a range that none
    // of these falls in): the same seasons as from_files() of both ranges
    // at once.
    void add(const Seasons &other);

    // The kind of a day: its most important session, or none.
    DayKind kind_on(std::chrono::sys_days day) const;

    // The sessions that start on a day: the untimed first, then by time.
    std::span<const DaySession> sessions_on(std::chrono::sys_days day) const;

    // Every Grand Prix, by first day, then last day, then name.
    std::span<const GrandPrixDays> grands_prix() const { return grands_prix_; }

    // The name a Grand Prix is shown by, in full (shown_grand_prix_name()),
    // by its index in grands_prix(): worked out the first time it is asked
    // for, so that a start names only the Grands Prix it shows.
    const std::string &shown_name(std::size_t grand_prix) const;

    // The sessions of the shown Grands Prix that have a time, by instant: a
    // floating time placed in the local zone when the seasons were made;
    // all-day dates are not among them.
    std::span<const TimedSession> timed_sessions() const { return timed_; }

    bool empty() const { return grands_prix_.empty(); }

    friend bool operator==(const Seasons &, const Seasons &);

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
    mutable std::vector<std::optional<std::string>> shown_names_; // one a Grand Prix, once asked for
    std::vector<TimedSession> timed_;                             // by start
};

} // namespace toriv
