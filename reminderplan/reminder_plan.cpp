#include "reminder_plan.h"

#include "monthview/day_texts.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <map>
#include <set>
#include <string_view>
#include <tuple>

namespace toriv {

using namespace std::chrono;

namespace {

// The local day and minute of the day of an instant.
struct LocalMinute {
    sys_days day;
    minutes time; // 0..1439
};

LocalMinute local_minute(sys_seconds at, const LocalOffset &offset)
{
    const sys_seconds local = at + offset(at);
    const sys_days day = floor<days>(local);
    return {day, floor<minutes>(local - day)};
}

void two_digits(std::string &out, long value)
{
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

// "15:00"
void append_time(std::string &out, minutes time)
{
    two_digits(out, time.count() / 60);
    out += ':';
    two_digits(out, time.count() % 60);
}

// "3/28(土)"
void append_date(std::string &out, sys_days day)
{
    static constexpr std::array<std::string_view, 7> weekdays{"日", "月", "火", "水", "木", "金", "土"};
    const year_month_day ymd{day};
    out += std::to_string(static_cast<unsigned>(ymd.month()));
    out += '/';
    out += std::to_string(static_cast<unsigned>(ymd.day()));
    out += '(';
    out += weekdays[weekday{day}.c_encoding()];
    out += ')';
}

// "15:00", or "3/28(土) 15:00" when shown_with_date.
std::string when(const LocalMinute &at, bool shown_with_date)
{
    std::string out;
    if (shown_with_date) {
        append_date(out, at.day);
        out += ' ';
    }
    append_time(out, at.time);
    return out;
}

// "日本ＧＰ　予選"
std::string session_name(const PlannedSession &session)
{
    std::string out = session.grand_prix;
    out += "　";
    out += spoken_session(session.session);
    return out;
}

// "30分", "1時間", "1時間30分": a span of at least one minute.
std::string hours_and_minutes(minutes left)
{
    std::string out;
    if (left >= hours{1}) {
        out += std::to_string(left.count() / 60);
        out += "時間";
    }
    if (left.count() % 60 != 0 || left < hours{1}) {
        out += std::to_string(left.count() % 60);
        out += "分";
    }
    return out;
}

minutes minutes_left(sys_seconds start, sys_seconds now)
{
    return std::max(minutes{1}, ceil<minutes>(start - now));
}

using Key = std::pair<std::string, Session>;
Key key_of(const PlannedSession &session)
{
    return {session.grand_prix, session.session};
}

} // namespace

std::vector<PlannedSession> planned_sessions(const Seasons &seasons)
{
    std::vector<PlannedSession> planned;
    planned.reserve(seasons.timed_sessions().size());
    for (const TimedSession &session : seasons.timed_sessions())
        planned.push_back({session.start, session.session, seasons.shown_name(session.grand_prix)});
    return planned;
}

bool reminded_of(Session session, ReminderKinds kinds)
{
    switch (day_kind(session)) {
    case DayKind::free_practice:
        return kinds == ReminderKinds::all;
    case DayKind::qualifying:
    case DayKind::sprint:
    case DayKind::race:
        return true;
    case DayKind::none:
        break;
    }
    return false;
}

std::vector<Reminder> plan_reminders(std::span<const PlannedSession> sessions, const ReminderSettings &settings,
                                     sys_seconds now, std::optional<sys_seconds> last_shown,
                                     std::span<const Snooze> snoozed)
{
    std::vector<Reminder> reminders;
    if (!settings.on)
        return reminders;
    for (const PlannedSession &session : sessions) {
        if (!reminded_of(session.session, settings.kinds) || session.start <= now)
            continue;
        const sys_seconds due = session.start - settings.lead;
        if (last_shown && due <= *last_shown)
            continue;
        reminders.push_back({std::max(due, now), due, session});
    }
    for (const Snooze &snooze : snoozed) {
        // A session moved or cancelled since is reminded of by the plan, or
        // not at all; one that has started is never spoiled.
        if (!reminded_of(snooze.session.session, settings.kinds) ||
            std::ranges::find(sessions, snooze.session) == sessions.end() ||
            now > snooze.session.start + starting_now)
            continue;
        reminders.push_back(
            {std::max(snooze.until, now), snooze.session.start - settings.lead, snooze.session, true});
    }
    std::ranges::sort(reminders, [](const Reminder &a, const Reminder &b) {
        return std::tie(a.at, a.session.start, a.session.grand_prix, a.session.session, a.snoozed) <
               std::tie(b.at, b.session.start, b.session.grand_prix, b.session.session, b.snoozed);
    });
    return reminders;
}

sys_seconds snoozed_until(const PlannedSession &session, sys_seconds now)
{
    return std::min(now + snooze_time, std::max(session.start, now));
}

bool snooze_offered(const PlannedSession &session, sys_seconds now)
{
    return session.start > now;
}

seconds process_zone_offset(sys_seconds at)
{
    const std::time_t t = static_cast<std::time_t>(at.time_since_epoch().count());
    std::tm local{};
    if (!localtime_r(&t, &local))
        return seconds{0};
    return seconds{local.tm_gmtoff};
}

NotificationText reminder_text(const PlannedSession &session, sys_seconds now, const LocalOffset &offset)
{
    NotificationText text;
    text.summary = session.start <= now ? std::string(spoken_session(session.session)) + "が始まります"
                                        : std::string(spoken_session(session.session)) + "まであと" +
                                              hours_and_minutes(minutes_left(session.start, now));
    const LocalMinute start = local_minute(session.start, offset);
    text.body = session_name(session) + ' ' + when(start, start.day != local_minute(now, offset).day);
    return text;
}

std::string next_session_line(const PlannedSession &session, sys_seconds now, const LocalOffset &offset)
{
    std::string line = session_name(session) + ' ' + when(local_minute(session.start, offset), true) + "　あと";
    const seconds left = session.start - now;
    if (left >= days{1})
        line += std::to_string(floor<days>(left).count()) + "日";
    else if (left >= hours{1})
        line += std::to_string(floor<hours>(left).count()) + "時間";
    else
        line += std::to_string(minutes_left(session.start, now).count()) + "分";
    return line;
}

WeekPlan week_plan(std::span<const PlannedSession> sessions, sys_seconds now)
{
    WeekPlan plan{now, {}};
    for (const PlannedSession &session : sessions) {
        if (session.start >= now && session.start < now + week)
            plan.sessions.push_back(session);
    }
    std::ranges::stable_sort(plan.sessions, {}, &PlannedSession::start);
    return plan;
}

std::vector<ScheduleChange> schedule_changes(const WeekPlan &before, std::span<const PlannedSession> sessions,
                                             const ReminderSettings &settings, sys_seconds now)
{
    const sys_seconds week_end = now + week;
    std::map<Key, const PlannedSession *> current;
    for (const PlannedSession &session : sessions) {
        if (reminded_of(session.session, settings.kinds))
            current.emplace(key_of(session), &session);
    }
    std::vector<ScheduleChange> changes;
    std::set<Key> planned;
    for (const PlannedSession &old : before.sessions) {
        planned.insert(key_of(old));
        if (!reminded_of(old.session, settings.kinds))
            continue;
        const auto it = current.find(key_of(old));
        if (it == current.end()) {
            if (old.start > now)
                changes.push_back({ChangeKind::cancelled, old, {}});
            continue;
        }
        const PlannedSession &moved = *it->second;
        const bool coming =
            (old.start > now && old.start < week_end) || (moved.start > now && moved.start < week_end);
        if (moved.start != old.start && coming)
            changes.push_back({ChangeKind::moved, moved, old.start});
    }
    // A session the last plan would have held had it been there.
    const sys_seconds seen_until = std::min(before.made + week, week_end);
    for (const PlannedSession &session : sessions) {
        if (reminded_of(session.session, settings.kinds) && session.start > now && session.start < seen_until &&
            session.start >= before.made && !planned.contains(key_of(session)))
            changes.push_back({ChangeKind::added, session, {}});
    }
    std::ranges::stable_sort(changes, {}, [](const ScheduleChange &c) { return c.session.start; });
    return changes;
}

NotificationText change_text(std::span<const ScheduleChange> changes, const LocalOffset &offset)
{
    NotificationText text;
    text.summary = "日程が変わりました";
    for (const ScheduleChange &change : changes) {
        if (!text.body.empty())
            text.body += '\n';
        text.body += session_name(change.session);
        const LocalMinute start = local_minute(change.session.start, offset);
        switch (change.kind) {
        case ChangeKind::moved: {
            const LocalMinute old = local_minute(change.old_start, offset);
            const bool dated = old.day != start.day;
            text.body += "の時刻が変わりました " + when(old, dated) + " → " + when(start, dated);
            break;
        }
        case ChangeKind::cancelled:
            text.body += "が中止になりました";
            break;
        case ChangeKind::added:
            text.body += "が追加されました " + when(start, true);
            break;
        }
    }
    return text;
}

} // namespace toriv
