// The times of a season file: its zones, which libical must be able to
// expand cheaply, and each DTSTART, DTEND and DURATION checked and made an
// instant or a day as it stands.
//
// Zones come from the file's own VTIMEZONEs, else from the system's zone
// database by an IANA name of the database's shape ("Asia/Tokyo"), by a
// Windows name through ICU ("Tokyo Standard Time"), and by an old name's
// equivalent where the system lacks it (Asia/Calcutta: Asia/Kolkata);
// floating times are in the calendar's X-WR-TIMEZONE when it names one.
//
// Example: DTSTART;TZID=Asia/Tokyo:20261011T140000 reads as the instant
// 2026-10-11 05:00 UTC, DTSTART;VALUE=DATE:20261009 as the day 9 October.
#pragma once

#include "seasons/ical.h"
#include "seasons/season_file.h"
#include "seasons/season_reasons.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace toriv {

// Formula One began in 1950; dates far outside its seasons are typing errors
// or attacks, and libical expands a zone up to the latest year it converts.
inline constexpr int first_year = 1950;
inline constexpr int last_year = 2099;

// The years of the times a calendar gives in its zones.
struct ZonedYears {
    int earliest;
    int latest;
};

// Whether libical can expand a calendar's zones in little time for the
// years given.
bool zones_are_cheap(icalcomponent *calendar, const ZonedYears &years);

// The years of the times in zones that the calendar holds; the latest at
// least this year, which libical expands to in any case.
ZonedYears zoned_years(icalcomponent *calendar);

struct Start {
    SessionStart start;
    bool all_day = false;
    // The time as written, read as if in UTC: what a floating time's length
    // is measured in.
    std::chrono::sys_seconds as_written{};
};

// A date of the years a season can have, checked; none for 30 February.
std::optional<std::chrono::year_month_day> civil_date(const icaltimetype &t);
bool valid_time(const icaltimetype &t);

// A DTSTART's or DTEND's value; null for a value of another type (a PERIOD).
icaltimetype datetime_of(icalproperty *property);

// The zones of a calendar by TZID: its own VTIMEZONEs, else the system's
// zone of an IANA or Windows name, at most max_system_zones of them a file.
// libical expands a zone's changes up to the year it is asked about and
// expands them all again for a later year, so each zone is first asked
// about the latest year the calendar converts.
class Zones {
public:
    Zones(icalcomponent *calendar, const ZonedYears &years, int &system_zones_looked_up);

    // The zone of a TZID, none for one unknown; Skip::too_many_zones past
    // the bound.
    std::variant<icaltimezone *, Skip> find(std::string_view tzid);

    // The zone of floating times, when the calendar names one; empty else.
    std::string_view floating() const { return floating_; }

private:
    struct Zone {
        std::string tzid;
        ical::Timezone own;             // from the file
        icaltimezone *system = nullptr; // libical's, kept by it
        bool expanded;
        icaltimezone *get() const { return own ? own.get() : system; }
    };
    std::vector<Zone> zones_;
    std::string floating_;
    int latest_year_;
    int &looked_up_;
};

// When a DTSTART or DTEND starts, checked, in UTC or as it stands.
std::variant<Start, Skip> read_time(icalproperty *property, Zones &zones);

// How long an event lasts, from its DTEND or DURATION (zero without
// either), and when it ends as written in its own zone (read as if in UTC,
// like Start::as_written), which tells the dates it covers there.
struct Length {
    std::chrono::seconds lasts{};
    std::chrono::sys_seconds end_as_written{};
};
std::variant<Length, Skip> length_of(icalcomponent *event, const Start &start, Zones &zones);

} // namespace toriv
