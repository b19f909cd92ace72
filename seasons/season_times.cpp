#include "seasons/season_times.h"

#include "seasons/ascii_text.h"

#include <unicode/timezone.h>
#include <unicode/ucal.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace toriv {

using namespace std::chrono;

namespace {

// Observances older than the calendar reform make no sense; zones written on
// Windows start in 1601.
constexpr int first_zone_year = 1583;
// libical 3.0 expands a zone's rules from each observance's start to five
// years past the latest year converted (and past today), at about 12 µs an
// occurrence here (it works each one out through ICU's calendar), then keeps
// them. Rules that go on every year are started the year before the first
// time converted, so a season's zones make a few hundred occurrences; this
// bound keeps the worst file, with times from 1950 to 2099, near 30 ms.
constexpr long max_zone_occurrences = 3000;
// Fixed dates (observances without a rule, and RDATEs) in the file's zones:
// a zone with its whole history has a few hundred.
constexpr int max_zone_fixed_dates = 2000;
// Zones a file names without defining them, looked up in the system's zone
// database: libical takes about 5 ms to load each.
constexpr int max_system_zones = 16;

int count(const short *values, int size)
{
    int n = 0;
    while (n < size && values[n] != ICAL_RECURRENCE_ARRAY_MAX)
        ++n;
    return n;
}

// Whether an observance's rules give the same changes every year, whatever
// the year they start in: yearly, every year, without end. libical can then
// start them the year before the first time converted instead of in 1601
// or 1970, which spares it most of its work.
bool starts_any_year(icalcomponent *observance, const icaltimetype &from)
{
    if (from.month == 2 && from.day == 29)
        return false;
    bool any = false;
    for (icalproperty *rule_property : ical::properties(observance, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype rule = icalproperty_get_rrule(rule_property);
        if (rule.freq != ICAL_YEARLY_RECURRENCE || rule.interval != 1 || rule.count != 0 ||
            !icaltime_is_null_time(rule.until))
            return false;
        any = true;
    }
    return any;
}

// The year libical is to start an observance's rules in.
int start_year(icalcomponent *observance, const icaltimetype &from, const ZonedYears &years)
{
    return starts_any_year(observance, from) ? std::max(from.year, years.earliest - 1) : from.year;
}

// A zone name of the shape the system's zone database uses: parts of
// letters, digits, '_', '+' and '-' joined by '/', at most 64 characters.
// Only such a name is looked up: libical opens the file of that name below
// the system's zone folder, and "../../../etc/passwd" or a FIFO must never
// be reached.
bool iana_shaped(std::string_view name)
{
    if (name.empty() || name.size() > 64 || name.front() == '/' || name.back() == '/' ||
        name.find("//") != std::string_view::npos)
        return false;
    return std::ranges::all_of(
        name, [](char c) { return is_ascii_alnum(c) || c == '_' || c == '+' || c == '-' || c == '/'; });
}

// The system's zone of an IANA name, or of an equivalent name where the
// system lacks this one (Debian 13 keeps Asia/Calcutta and Europe/Kiev
// only in tzdata-legacy).
icaltimezone *system_zone(const std::string &name)
{
    if (!iana_shaped(name))
        return nullptr;
    if (icaltimezone *zone = icaltimezone_get_builtin_timezone(name.c_str()))
        return zone;
    const icu::UnicodeString id = icu::UnicodeString::fromUTF8(name);
    const int equivalents = icu::TimeZone::countEquivalentIDs(id);
    for (int i = 0; i < equivalents && i < 8; ++i) {
        std::string other;
        icu::TimeZone::getEquivalentID(id, i).toUTF8String(other);
        if (other != name && iana_shaped(other))
            if (icaltimezone *zone = icaltimezone_get_builtin_timezone(other.c_str()))
                return zone;
    }
    return nullptr;
}

// The IANA name ICU gives a Windows zone name ("Tokyo Standard Time", as
// Outlook writes TZID); empty for none.
std::string iana_of_windows(std::string_view name)
{
    if (name.empty() || name.size() > 64)
        return {};
    const icu::UnicodeString windows =
        icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    UChar iana[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucal_getTimeZoneIDForWindowsID(windows.getBuffer(), windows.length(), nullptr, iana, 128, &status);
    if (U_FAILURE(status) || length <= 0 || length >= 128)
        return {};
    std::string out;
    icu::UnicodeString(iana, length).toUTF8String(out);
    return out;
}

bool is_utc_name(std::string_view tzid)
{
    return tzid == "UTC" || tzid == "GMT" || tzid == "Etc/UTC" || tzid == "Etc/GMT" || tzid == "Z";
}

} // namespace

// Zones are cheap when each observance starts in a sane year, each rule is yearly
// on a few months and on given days of them (or on a week of days of the
// year), at one time of day, and all of them together make a bounded number
// of occurrences.
bool zones_are_cheap(icalcomponent *calendar, const ZonedYears &years)
{
    // libical covers five years past the one it is asked about.
    const int end_year = years.latest + 5;
    long occurrences = 0;
    int fixed_dates = 0;
    for (icalcomponent *zone : ical::children(calendar, ICAL_VTIMEZONE_COMPONENT)) {
        for (icalcomponent *observance : ical::children(zone, ICAL_ANY_COMPONENT)) {
            icalproperty *start = icalcomponent_get_first_property(observance, ICAL_DTSTART_PROPERTY);
            if (!start)
                return false;
            const icaltimetype from = icalproperty_get_dtstart(start);
            if (icaltime_is_null_time(from) || from.year < first_zone_year || from.year > last_year + 5)
                return false;
            const int first = start_year(observance, from, years);
            if (icalcomponent_get_first_property(observance, ICAL_EXRULE_PROPERTY))
                return false;
            ++fixed_dates;
            for (icalproperty *date : ical::properties(observance, ICAL_RDATE_PROPERTY)) {
                (void)date;
                ++fixed_dates;
            }
            for (icalproperty *rule_property : ical::properties(observance, ICAL_RRULE_PROPERTY)) {
                const icalrecurrencetype rule = icalproperty_get_rrule(rule_property);
                if (rule.freq != ICAL_YEARLY_RECURRENCE)
                    return false;
                // One hour, minute and second of the day is one change on each
                // day the rule gives, at that time whether or not it is the
                // observance's start's (libical takes the rule's, as RFC 5545
                // has it): zone writers give the time so ("BYMINUTE=0;
                // BYHOUR=2", "BYHOUR=23;BYMINUTE=59"). More than one is
                // several changes a day.
                if (count(rule.by_second, ICAL_BY_SECOND_SIZE) > 1 ||
                    count(rule.by_minute, ICAL_BY_MINUTE_SIZE) > 1 || count(rule.by_hour, ICAL_BY_HOUR_SIZE) > 1 ||
                    count(rule.by_week_no, ICAL_BY_WEEKNO_SIZE) || count(rule.by_set_pos, ICAL_BY_SETPOS_SIZE))
                    return false;
                const int months = count(rule.by_month, ICAL_BY_MONTH_SIZE);
                const int days = count(rule.by_day, ICAL_BY_DAY_SIZE);
                const int month_days = count(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
                const int year_days = count(rule.by_year_day, ICAL_BY_YEARDAY_SIZE);
                if (months > 2 || days > 7 || month_days > 7 || year_days > 7 ||
                    ((days || month_days) && !months && !year_days))
                    return false;
                // Days of the year stand alone, or with the weekdays that
                // fall among them: a week that crosses a month's end, as
                // servers write "the Sunday on or after 25 September"
                // (BYYEARDAY=-92,...,-98;BYDAY=SU). libical does not combine
                // them with months or days of the month.
                const bool placed = std::all_of(rule.by_day, rule.by_day + days,
                                                [](short d) { return icalrecurrencetype_day_position(d) != 0; });
                if (year_days && (months || month_days || (days && placed)))
                    return false;
                // "Every Sunday of March" is thirty changes a year; a
                // weekday needs its place in the month ("-1SU") or days of
                // the month or year to fall among ("FR" of 23..29).
                if (days && !placed && !month_days && !year_days)
                    return false;
                // Weekdays without a place among days of the month or year
                // are tried on each of those days: "MO,...,SU" of 1..7 is
                // seven changes a month.
                const int among = month_days ? month_days : year_days;
                const int per_year = std::max(1, months) * (days && placed ? days : among ? among : 2);
                int last = end_year;
                if (!icaltime_is_null_time(rule.until))
                    last = std::min(rule.until.year, end_year);
                occurrences += static_cast<long>(std::max(0, last - first + 1)) * per_year;
                if (occurrences > max_zone_occurrences)
                    return false;
            }
        }
    }
    return fixed_dates <= max_zone_fixed_dates;
}

std::optional<year_month_day> civil_date(const icaltimetype &t)
{
    if (t.year < first_year || t.year > last_year)
        return std::nullopt;
    const year_month_day day{year{t.year}, month{static_cast<unsigned>(t.month)},
                             std::chrono::day{static_cast<unsigned>(t.day)}};
    if (t.month < 1 || t.day < 1 || !day.ok())
        return std::nullopt;
    return day;
}

bool valid_time(const icaltimetype &t)
{
    return t.is_date ||
           (t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60);
}

// A value of another type (a PERIOD) has fields libical would hand out as
// a date all the same.
icaltimetype datetime_of(icalproperty *property)
{
    icalvalue *value = icalproperty_get_value(property);
    if (!value || (icalvalue_isa(value) != ICAL_DATETIME_VALUE && icalvalue_isa(value) != ICAL_DATE_VALUE))
        return icaltime_null_time();
    return icalvalue_get_datetime(value);
}

Zones::Zones(icalcomponent *calendar, const ZonedYears &years, int &system_zones_looked_up)
    : latest_year_(years.latest), looked_up_(system_zones_looked_up)
{
    for (icalcomponent *vtimezone : ical::children(calendar, ICAL_VTIMEZONE_COMPONENT)) {
        icalproperty *id = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY);
        const char *text = id ? icalproperty_get_tzid(id) : nullptr;
        const std::string tzid(text ? trim(text) : "");
        if (tzid.empty() || std::ranges::any_of(zones_, [&](const Zone &z) { return z.tzid == tzid; }))
            continue;
        ical::Component copy(icalcomponent_new_clone(vtimezone));
        if (!copy)
            continue;
        for (icalcomponent *observance : ical::children(copy.get(), ICAL_ANY_COMPONENT)) {
            icalproperty *start = icalcomponent_get_first_property(observance, ICAL_DTSTART_PROPERTY);
            if (!start)
                continue;
            icaltimetype from = icalproperty_get_dtstart(start);
            from.year = start_year(observance, from, years);
            icalproperty_set_dtstart(start, from);
        }
        if (ical::Timezone zone = ical::zone_from(std::move(copy)))
            zones_.push_back({tzid, std::move(zone), nullptr, false});
    }
    // Google Calendar's name for the zone of the calendar's floating
    // times.
    for (icalproperty *x : ical::properties(calendar, ICAL_X_PROPERTY)) {
        const char *name = icalproperty_get_x_name(x);
        const char *value = icalproperty_get_x(x);
        if (name && value && iequals(name, "X-WR-TIMEZONE")) {
            floating_ = trim(value);
            break;
        }
    }
}

std::variant<icaltimezone *, Skip> Zones::find(std::string_view tzid)
{
    for (Zone &z : zones_) {
        if (z.tzid != tzid)
            continue;
        if (!z.expanded) {
            icaltimetype latest = icaltime_null_time();
            latest.year = latest_year_, latest.month = 12, latest.day = 31;
            int is_daylight = 0;
            icaltimezone_get_utc_offset(z.get(), &latest, &is_daylight);
            z.expanded = true;
        }
        return z.get();
    }
    // Each zone costs libical about 5 ms to load.
    if (looked_up_ >= max_system_zones)
        return Skip::too_many_zones;
    ++looked_up_;
    const std::string name(tzid);
    icaltimezone *zone = system_zone(name);
    if (!zone)
        zone = system_zone(iana_of_windows(name));
    zones_.push_back({name, nullptr, zone, true});
    return zone;
}

ZonedYears zoned_years(icalcomponent *calendar)
{
    const auto today = year_month_day{floor<days>(system_clock::now())}.year();
    int latest = std::clamp(static_cast<int>(today), first_year, last_year);
    int earliest = last_year;
    for (icalcomponent *event : ical::children(calendar, ICAL_VEVENT_COMPONENT)) {
        for (const icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY}) {
            icalproperty *p = icalcomponent_get_first_property(event, kind);
            if (!p)
                continue;
            // A time with a zone, or a floating one, which X-WR-TIMEZONE
            // may put in a zone of the file.
            const icaltimetype t = datetime_of(p);
            if (ical::tzid(p).empty() && (icaltime_is_null_time(t) || t.is_date || icaltime_is_utc(t)))
                continue;
            if (t.year >= first_year && t.year <= last_year) {
                latest = std::max(latest, t.year);
                earliest = std::min(earliest, t.year);
            }
        }
    }
    return {std::min(earliest, latest), latest};
}

std::variant<Start, Skip> read_time(icalproperty *property, Zones &zones)
{
    const icaltimetype t = datetime_of(property);
    if (icaltime_is_null_time(t))
        return Skip::invalid_date;
    const auto date = civil_date(t);
    if (!date || !valid_time(t))
        return Skip::invalid_date;
    if (t.is_date)
        return Start{{false, {}, *date}, true, sys_days{*date}};
    const sys_seconds local = sys_days{*date} + hours{t.hour} + minutes{t.minute} + seconds{t.second};
    // A time in no zone stands as it is written.
    const SessionStart floating{false, {}, *date, true, hours{t.hour} + minutes{t.minute}};
    if (icaltime_is_utc(t))
        return Start{{true, local, {}}, false, local};
    const std::string named = ical::tzid(property);
    std::string_view tzid = named;
    if (named.empty()) {
        if (zones.floating().empty())
            return Start{floating, false, local};
        tzid = zones.floating();
    }
    if (is_utc_name(tzid))
        return Start{{true, local, {}}, false, local};
    const auto found = zones.find(tzid);
    if (const Skip *why = std::get_if<Skip>(&found))
        return *why;
    icaltimezone *zone = std::get<icaltimezone *>(found);
    if (!zone) {
        // A floating time in a zone nobody knows stays as it stands.
        if (named.empty())
            return Start{floating, false, local};
        return Skip::unknown_zone;
    }
    icaltimetype at = t;
    at.zone = nullptr;
    int is_daylight = 0;
    const int offset = icaltimezone_get_utc_offset(zone, &at, &is_daylight);
    if (offset < -24 * 3600 || offset > 24 * 3600)
        return Skip::unknown_zone;
    return Start{{true, local - seconds{offset}, {}}, false, local};
}

std::variant<Length, Skip> length_of(icalcomponent *event, const Start &start, Zones &zones)
{
    if (icalproperty *dtend = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        const auto read = read_time(dtend, zones);
        if (const Skip *why = std::get_if<Skip>(&read))
            return *why;
        const Start &end = std::get<Start>(read);
        if (end.all_day != start.all_day || end.start.zoned != start.start.zoned)
            return Skip::invalid_date;
        const seconds length =
            start.start.zoned ? end.start.instant - start.start.instant : end.as_written - start.as_written;
        return Length{std::max(length, seconds{0}), std::max(end.as_written, start.as_written)};
    }
    if (icalproperty *duration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        const icaldurationtype d = icalproperty_get_duration(duration);
        if (d.is_neg || d.weeks > 1000 || d.days > 10000 || d.hours > 100000 || d.minutes > 1000000 ||
            d.seconds > 100000000)
            return Skip::invalid_date;
        // Weeks and days are nominal: a day across a change of the clocks is
        // still one date.
        const seconds nominal = weeks{d.weeks} + days{d.days};
        const seconds exact = hours{d.hours} + minutes{d.minutes} + seconds{d.seconds};
        return Length{nominal + exact, start.as_written + nominal + exact};
    }
    const seconds length = start.all_day ? seconds{days{1}} : seconds{0};
    return Length{length, start.as_written + length};
}

} // namespace toriv
