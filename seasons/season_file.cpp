// A season file read into its Grands Prix: each event a session, a weekend,
// or skipped with its reason; recurrences, overrides and revisions applied;
// sessions grouped into Grands Prix.
#include "seasons/season_file.h"

#include "seasons/grand_prix_names.h"
#include "seasons/ical.h"
#include "seasons/season_bytes.h"
#include "seasons/season_times.h"
#include "seasons/session_words.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>

namespace toriv {
namespace {

using namespace std::chrono;

// A weekend as one event; longer ones are not a Grand Prix.
constexpr int max_weekend_days = 7;

// One event read: a session, or a weekend of several.
struct Event {
    std::string uid;
    std::string instance; // the one its RECURRENCE-ID replaces; empty for none
    std::string key;      // the Grand Prix: the UID's "GPnn_yyyy", else the name
    bool uid_key = false;
    std::string name;
    Session names; // the session it names; none for a weekend
    std::vector<FileSession> sessions;
    bool weekend = false; // days of a weekend-long event, not sessions of their own
    int sequence = 0;
    time_t revised = 0; // LAST-MODIFIED, else DTSTAMP
    bool cancelled = false;
};

time_t revised_at(icalcomponent *event)
{
    for (const icalproperty_kind kind : {ICAL_LASTMODIFIED_PROPERTY, ICAL_DTSTAMP_PROPERTY}) {
        if (icalproperty *p = icalcomponent_get_first_property(event, kind)) {
            const icaltimetype t = icalvalue_get_datetime(icalproperty_get_value(p));
            if (civil_date(t) && valid_time(t))
                return icaltime_as_timet(t);
        }
    }
    return 0;
}

std::string uid_of(icalcomponent *event)
{
    icalproperty *p = icalcomponent_get_first_property(event, ICAL_UID_PROPERTY);
    const char *text = p ? icalproperty_get_uid(p) : nullptr;
    return text ? text : "";
}

// A time as written, with its zone's name: what RECURRENCE-ID and EXDATE
// name an instance by.
std::string instance_of(icalproperty *property)
{
    const icaltimetype t = datetime_of(property);
    if (icaltime_is_null_time(t))
        return {};
    return ical::tzid(property) + '|' + icaltime_as_ical_string(t);
}

bool cancelled(icalcomponent *event)
{
    return icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
}

// Whether libical dropped a property of this name as unreadable: it leaves
// "Can't parse as RECUR value in RRULE property. Removing entire property:
// ..." (or "No value for RRULE property. ...") in its place, the value last.
bool dropped(icalcomponent *event, std::string_view name)
{
    const std::string said = " " + std::string(name) + " property";
    for (icalproperty *error : ical::properties(event, ICAL_XLICERROR_PROPERTY)) {
        const char *text = icalproperty_get_xlicerror(error);
        if (!text)
            continue;
        const std::string_view reason = std::string_view(text).substr(0, std::string_view(text).find(". "));
        if (reason.find(said) != std::string_view::npos)
            return true;
    }
    return false;
}

// A recurrence libical could not read ("RRULE:RRULE:FREQ=...", "UNTL=")
// recurs all the same: it is no one-off session on its first day.
bool recurs(icalcomponent *event)
{
    return icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) ||
           icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY) || dropped(event, "RRULE") ||
           dropped(event, "RDATE");
}

// What the calendar says of its events' instances: the UIDs that recur,
// and the instances that an override (RECURRENCE-ID) replaces.
struct Instances {
    std::vector<std::string> recurring;
    std::vector<std::pair<std::string, std::string>> replaced; // UID, instance
};

Instances instances_of(icalcomponent *calendar)
{
    Instances found;
    for (icalcomponent *event : ical::children(calendar, ICAL_VEVENT_COMPONENT)) {
        if (recurs(event))
            found.recurring.push_back(uid_of(event));
        if (icalproperty *id = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY))
            found.replaced.emplace_back(uid_of(event), instance_of(id));
    }
    return found;
}

// An event is read, skipped for a reason, or left out without a word (not
// of a Grand Prix, replaced by an override, cancelled and unreadable).
struct Left { };
using Read = std::variant<Event, Skip, Left>;

Read read_event(icalcomponent *event, Zones &zones, const Instances &instances)
{
    icalproperty *summary_property = icalcomponent_get_first_property(event, ICAL_SUMMARY_PROPERTY);
    const char *summary_text = summary_property ? icalproperty_get_summary(summary_property) : nullptr;
    const std::string uid_text = uid_of(event);

    const Summary summary = read_summary(summary_text ? summary_text : "");
    // Combined motorsport feeds carry other series beside Formula One,
    // with the Grand Prix's name: never one of its sessions.
    if (summary.other_series)
        return Skip::other_series;
    const std::optional<UidParts> uid = uid_parts(uid_text);
    // The UID's part names the session in any language, but not an event
    // that says it is none ("Pre-Race Show").
    const bool uid_names = uid && uid->session != Session::none && !summary.other;
    const bool grand_prix = names_grand_prix(summary.name) || (uid && uid->session != Session::none);
    // An event that speaks of a Grand Prix (its UID's key, words of a Grand
    // Prix in its summary) but is none of its sessions is counted, never
    // lost without a word; testing and launches name none and are left out.
    if (!grand_prix)
        return uid || names_grand_prix(summary_text ? summary_text : "") ? Read{Skip::no_session} : Read{Left{}};

    icalproperty *dtstart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    icalproperty *recurrence_id = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
    // A Grand Prix session does not recur; an override of a recurring
    // event goes with it.
    if (recurs(event) ||
        (recurrence_id && std::ranges::find(instances.recurring, uid_text) != instances.recurring.end()))
        return Skip::recurring;
    if (!recurrence_id && dtstart) {
        const std::pair<std::string, std::string> instance{uid_text, instance_of(dtstart)};
        if (std::ranges::find(instances.replaced, instance) != instances.replaced.end())
            return Left{};
        for (icalproperty *exdate : ical::properties(event, ICAL_EXDATE_PROPERTY)) {
            if (instance_of(exdate) == instance.second)
                return Left{};
        }
    }
    if (!uid_names && summary.unknown_session)
        return Skip::no_session;
    // A UID whose part names something else ("#GP17_2026_trackwalk") beside
    // the Grand Prix's name alone: no session. The name alone with no such
    // part stays the race, as race-only feeds write it.
    if (uid && uid->other && summary.session == Session::none && !summary.weekend)
        return Skip::no_session;
    const Session session = uid_names ? uid->session : summary.weekend ? Session::none : summary.session;

    if (!dtstart) {
        // libical drops a DTSTART it cannot parse and leaves an error behind.
        for (icalproperty *error : ical::properties(event, ICAL_XLICERROR_PROPERTY)) {
            const char *text = icalproperty_get_xlicerror(error);
            if (text && std::strstr(text, "DTSTART"))
                return Skip::invalid_date;
        }
        return Skip::no_start;
    }
    const auto read = read_time(dtstart, zones);
    if (const Skip *why = std::get_if<Skip>(&read))
        return *why;
    const Start start = std::get<Start>(read);
    const auto lengths = length_of(event, start, zones);
    if (const Skip *why = std::get_if<Skip>(&lengths))
        return *why;

    Event out;
    out.uid = uid_text;
    if (recurrence_id)
        out.instance = instance_of(recurrence_id);
    out.uid_key = uid.has_value();
    out.key = uid ? uid->grand_prix : lower(summary.name);
    // A UID alone can make a session; the Grand Prix is then named by it.
    out.name = summary.name.empty() && uid ? uid->grand_prix : summary.name;
    out.names = session;
    if (icalproperty *p = icalcomponent_get_first_property(event, ICAL_SEQUENCE_PROPERTY))
        out.sequence = icalproperty_get_sequence(p);
    out.revised = revised_at(event);
    out.cancelled = cancelled(event);

    // An event of a day or more that names no one session is a weekend:
    // the last day the race, the day before qualifying, free practice
    // before that. A session that runs past midnight stays one session.
    // Its days are the dates it covers as written in its own zone, so that
    // a weekend keeps its dates wherever it is seen, as an all-day one does,
    // and a change of the clocks or a weekend that ends in the afternoon
    // neither adds a day nor takes one away.
    const Length &length = std::get<Length>(lengths);
    if (session != Session::none || length.lasts < days{1}) {
        out.sessions.push_back({start.start, session == Session::none ? Session::race : session});
        return out;
    }
    const sys_days first = floor<days>(start.as_written);
    const sys_days last = floor<days>(length.end_as_written - seconds{1});
    if (last < first || last - first >= days{max_weekend_days})
        return Skip::invalid_date;
    const int n = static_cast<int>((last - first).count()) + 1;
    out.weekend = true;
    for (int i = 0; i < n; ++i) {
        const Session day_session = i == n - 1 ? Session::race : i == n - 2 ? Session::qualifying : Session::practice;
        SessionStart at;
        at.civil = year_month_day{first + days{i}};
        out.sessions.push_back({at, day_session});
    }
    return out;
}

// Of several copies of one UID and one RECURRENCE-ID (or none) that name the
// same session of the same Grand Prix, the latest revision: the highest
// SEQUENCE, then the latest LAST-MODIFIED or DTSTAMP. Copies that name
// different sessions are a reused UID and stay apart, and so are overrides
// of different instances of one series exported without it: each is a
// session of its own.
void keep_latest_copies(std::vector<Event> &events)
{
    std::vector<Event> kept;
    // The copies kept of each UID, by their place in kept: a file's events
    // are met once each, whatever their number.
    std::unordered_map<std::string, std::vector<std::size_t>> by_uid;
    for (Event &e : events) {
        std::vector<std::size_t> *copies = e.uid.empty() ? nullptr : &by_uid[e.uid];
        const auto same = copies ? std::ranges::find_if(*copies,
                                                        [&](std::size_t k) {
                                                            return kept[k].instance == e.instance &&
                                                                   kept[k].key == e.key && kept[k].names == e.names;
                                                        })
                                 : std::vector<std::size_t>::iterator{};
        if (!copies || same == copies->end()) {
            if (copies)
                copies->push_back(kept.size());
            kept.push_back(std::move(e));
        } else if (Event &k = kept[*same]; std::pair{e.sequence, e.revised} > std::pair{k.sequence, k.revised}) {
            k = std::move(e);
        }
    }
    events = std::move(kept);
}

// The day a session starts on, in UTC or as it stands: near enough to tell
// one weekend from another.
sys_days rough_day(const SessionStart &s)
{
    return s.zoned ? floor<days>(s.instant) : sys_days{s.civil};
}

// The most days from the first session of a weekend to its last, in UTC:
// Thursday's practice to Sunday's race, or Friday's to a race on Monday,
// with a day to spare. Back-to-back weekends of one name (Austria's on 2-4
// and 9-11 July) are then two Grands Prix, and the same name a year later
// is another one.
constexpr days max_weekend_span{4};

// The first and last rough day of some sessions; none for none.
struct DaySpan {
    std::optional<sys_days> first, last;
    void add(sys_days day)
    {
        first = first ? std::min(*first, day) : day;
        last = last ? std::max(*last, day) : day;
    }
    void add(const DaySpan &other)
    {
        if (other.first) {
            add(*other.first);
            add(*other.last);
        }
    }
};

DaySpan span_of(std::span<const FileSession> sessions)
{
    DaySpan span;
    for (const FileSession &s : sessions)
        span.add(rough_day(s.start));
    return span;
}

// Whether sessions of these spans, taken together, are of one weekend.
bool one_weekend(const DaySpan &a, const DaySpan &b)
{
    DaySpan both = a;
    both.add(b);
    return !both.first || *both.last - *both.first <= max_weekend_span;
}

// Groups of one key (a name, a UID's key, a Grand Prix of the names table)
// by their place in a list, found by the span of their days: the first in
// order that fits, among those within a weekend of it, so that a file of
// the same name every week meets each group once, not all of them.
class GroupsOfKey {
public:
    void add(std::size_t index, const DaySpan &span)
    {
        all_.push_back(index);
        if (span.first)
            by_first_.emplace(*span.first, index);
        else
            spanless_.push_back(index);
    }
    // The span of the group at index grew from before to after.
    void grew(std::size_t index, const DaySpan &before, const DaySpan &after)
    {
        if (before.first == after.first)
            return;
        if (before.first) {
            for (auto [it, end] = by_first_.equal_range(*before.first); it != end; ++it) {
                if (it->second == index) {
                    by_first_.erase(it);
                    break;
                }
            }
        } else {
            std::erase(spanless_, index);
        }
        by_first_.emplace(*after.first, index);
    }
    std::optional<std::size_t> first() const { return all_.empty() ? std::nullopt : std::optional(all_.front()); }
    // The first group in order for which fits holds, of those whose days
    // can be of one weekend with span: a group of the weekend starts at
    // most max_weekend_span before its last day and after its first.
    template <typename Fits>
    std::optional<std::size_t> first_of_weekend(const DaySpan &span, Fits fits) const
    {
        std::optional<std::size_t> found;
        const auto better = [&](std::size_t index) {
            if ((!found || index < *found) && fits(index))
                found = index;
        };
        if (!span.first) {
            for (const std::size_t index : all_)
                better(index);
            return found;
        }
        for (auto it = by_first_.lower_bound(*span.last - max_weekend_span);
             it != by_first_.end() && it->first <= *span.first + max_weekend_span; ++it)
            better(it->second);
        for (const std::size_t index : spanless_)
            better(index);
        return found;
    }

private:
    std::vector<std::size_t> all_; // in order
    std::multimap<sys_days, std::size_t> by_first_;
    std::vector<std::size_t> spanless_;
};

// The Grands Prix in the order the file first names them, each with its
// sessions in the file's order, and the count of what was skipped by reason.
class Season {
public:
    void add(Event event)
    {
        // A UID's key names the year; a name joins its group only within
        // a week of it.
        const DaySpan span = span_of(event.sessions);
        GroupsOfKey &of_key = by_key_[event.key];
        std::optional<std::size_t> found =
            event.uid_key
                ? of_key.first()
                : of_key.first_of_weekend(span, [&](std::size_t g) { return one_weekend(groups_[g].span, span); });
        if (!found) {
            // Which Grand Prix the name is: its row of the names table,
            // else the name in lower case.
            const int row = grand_prix_name_row(event.name);
            groups_.push_back({event.key,
                               event.uid_key,
                               row < 0 ? lower(event.name) : std::to_string(row),
                               {std::move(event.name), {}},
                               {},
                               {}});
            found = groups_.size() - 1;
            of_key.add(*found, {});
        }
        Group &group = groups_[*found];
        const DaySpan before = group.span;
        group.span.add(span);
        of_key.grew(*found, before, group.span);
        for (const FileSession &s : event.sessions)
            (event.weekend ? group.weekend : group.grand_prix.sessions).push_back(s);
    }
    void skip(Skip why) { ++skipped_.by_reason[static_cast<std::size_t>(why)]; }

    void read_one() { ++skipped_.events; }

    SeasonFile finish() &&
    {
        SeasonFile file;
        file.grands_prix = merged();
        file.skipped = skipped_;
        if (file.grands_prix.empty())
            file.refused = {Refusal::no_grand_prix_session};
        return file;
    }

private:
    struct Group {
        std::string key;
        bool uid_key;
        std::string which; // the Grand Prix its first name is
        FileGrandPrix grand_prix;
        // The days of weekend-long events: beside the Grand Prix's own
        // sessions they add nothing (the sessions give the days and times,
        // which in another zone may not be the weekend's dates).
        std::vector<FileSession> weekend;
        DaySpan span; // of both
    };

    // One Grand Prix of one year under two keys (the UID's, the name) is
    // one: groups whose names are one Grand Prix and whose sessions lie
    // within a week of each other join, unless both are keyed by UIDs,
    // which tell them apart.
    std::vector<FileGrandPrix> merged()
    {
        std::vector<Group> joined;
        std::unordered_map<std::string, GroupsOfKey> by_which;
        for (Group &g : groups_) {
            GroupsOfKey &of_which = by_which[g.which];
            const std::optional<std::size_t> into = of_which.first_of_weekend(g.span, [&](std::size_t j) {
                return !(joined[j].uid_key && g.uid_key) && one_weekend(joined[j].span, g.span);
            });
            if (!into) {
                of_which.add(joined.size(), g.span);
                joined.push_back(std::move(g));
                continue;
            }
            const auto add_new = [](std::vector<FileSession> &to, const std::vector<FileSession> &from) {
                for (const FileSession &s : from) {
                    if (std::ranges::find(to, s) == to.end())
                        to.push_back(s);
                }
            };
            Group &j = joined[*into];
            add_new(j.grand_prix.sessions, g.grand_prix.sessions);
            add_new(j.weekend, g.weekend);
            j.uid_key = j.uid_key || g.uid_key;
            const DaySpan before = j.span;
            j.span.add(g.span);
            of_which.grew(*into, before, j.span);
        }
        std::vector<FileGrandPrix> out;
        for (Group &g : joined) {
            if (g.grand_prix.sessions.empty())
                g.grand_prix.sessions = std::move(g.weekend);
            out.push_back(std::move(g.grand_prix));
        }
        return out;
    }

    std::vector<Group> groups_;
    std::unordered_map<std::string, GroupsOfKey> by_key_; // places in groups_
    Skipped skipped_;
};

} // namespace

SeasonFile read_season_file(std::string_view bytes)
{
    // Editors on Windows start UTF-8 text with a byte-order mark, and some
    // writers put blank lines or spaces before the calendar.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    bytes.remove_prefix(std::min(bytes.find_first_not_of(" \t\r\n"), bytes.size()));
    SeasonFile refused;
    refused.refused = check_season_bytes(bytes);
    if (!refused.refused.empty())
        return refused;

    const ical::Component top = ical::parse(std::string(bytes));
    if (!top) {
        refused.refused = {Refusal::not_icalendar};
        return refused;
    }
    std::vector<icalcomponent *> calendars;
    if (icalcomponent_isa(top.get()) == ICAL_VCALENDAR_COMPONENT) {
        calendars.push_back(top.get());
    } else {
        for (icalcomponent *calendar : ical::children(top.get(), ICAL_VCALENDAR_COMPONENT))
            calendars.push_back(calendar);
    }
    if (calendars.empty()) {
        refused.refused = {Refusal::not_icalendar};
        return refused;
    }
    std::vector<ZonedYears> years;
    for (icalcomponent *calendar : calendars) {
        years.push_back(zoned_years(calendar));
        if (!zones_are_cheap(calendar, years.back())) {
            refused.refused = {Refusal::costly_zone_rule};
            return refused;
        }
    }

    Season season, called_off;
    int system_zones = 0;
    for (std::size_t i = 0; i < calendars.size(); ++i) {
        icalcomponent *calendar = calendars[i];
        Zones zones(calendar, years[i], system_zones);
        const Instances instances = instances_of(calendar);
        std::vector<Event> events;
        for (icalcomponent *event : ical::children(calendar, ICAL_VEVENT_COMPONENT)) {
            season.read_one();
            Read read = read_event(event, zones, instances);
            if (Event *e = std::get_if<Event>(&read))
                events.push_back(std::move(*e));
            else if (const Skip *why = std::get_if<Skip>(&read);
                     why && (*why == Skip::recurring || !cancelled(event)))
                season.skip(*why);
        }
        // A cancelled copy of a session, when it is the latest, cancels it.
        keep_latest_copies(events);
        for (Event &e : events)
            (e.cancelled ? called_off : season).add(std::move(e));
    }
    SeasonFile file = std::move(season).finish();
    if (file.refused.empty())
        file.cancelled = std::move(called_off).finish().grands_prix;
    return file;
}

} // namespace toriv
