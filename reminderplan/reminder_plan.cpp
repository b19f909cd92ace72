/*
 * Turns a calendar's timed sessions into planned sessions with one-line names, decides which
 * reminders fall due from the settings, the last reminder shown and any snoozes, and words the
 * Japanese notifications and status lines. It also keeps the coming week as a WeekPlan and
 * compares it with a later calendar to find sessions moved, cancelled, gone or added. That
 * comparison pairs the sessions of one Grand Prix and kind by an alignment table. Every local time
 * comes from a LocalOffset applied to each instant, and process_zone_offset gives one from the
 * process's own zone.
 */
#include "reminder_plan.h"

#include "schedule/calendar_words.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <map>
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

// Shifts the instant by its offset and floors it to a day, so time is the minutes into that local
// day: 2026-03-28T06:00:00Z at +9 h is 3/28, 900 (15:00). floor rounds toward the past, so
// negative offsets land on the right day too.
LocalMinute local_minute(sys_seconds at, const LocalOffset &offset)
{
    const sys_seconds local = at + offset(at);
    const sys_days day = floor<days>(local);
    return {day, floor<minutes>(local - day)};
}

// "3/28(土)"
void append_date(std::string &out, sys_days day)
{
    // Month and day are unpadded, as in "3/28".
    const year_month_day ymd{day};
    out += std::to_string(static_cast<unsigned>(ymd.month()));
    out += '/';
    out += std::to_string(static_cast<unsigned>(ymd.day()));
    out += '(';
    out += weekday_kanji(weekday{day});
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
    append_hh_mm(out, at.time);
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
    // 90 minutes gives "1時間" then "30分"; 60 gives "1時間" alone; 30 gives "30分".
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
    // A partial minute rounds up and the floor is one minute, so 59 min 1 s reads as 60 and the
    // text never says 0分.
    return std::max(minutes{1}, ceil<minutes>(start - now));
}

using Key = std::pair<std::string, Session>;
Key key_of(const PlannedSession &session)
{
    return {session.grand_prix, session.session};
}

} // namespace

// Each run of C0 controls, DEL, spaces and two-byte C1 controls (C2 80..C2 9F) becomes one space,
// leading and trailing spaces are dropped, and every other byte passes unchanged.
std::string one_line_name(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    // Adds a space only after text that does not already end in one, which collapses runs and
    // drops leading ones.
    const auto space = [&out] {
        if (!out.empty() && out.back() != ' ')
            out += ' ';
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f || c == ' ') {
            space();
        } else if (c == 0xc2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(name[i + 1]) <= 0x9f) {
            space(); // a C1 control, U+0080..U+009F
            ++i;
        } else {
            out += name[i];
        }
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::vector<PlannedSession> planned_sessions(const Seasons &seasons)
{
    std::vector<PlannedSession> planned;
    planned.reserve(seasons.timed_sessions().size());
    // One cleaned name a Grand Prix, shared by its sessions.
    std::map<std::uint32_t, std::string> names;
    for (const TimedSession &session : seasons.timed_sessions()) {
        // Names are cached by Grand Prix id, so shown_name is read and cleaned once for each Grand
        // Prix.
        auto [name, added] = names.try_emplace(session.grand_prix);
        if (added)
            name->second = one_line_name(seasons.shown_name(session.grand_prix));
        planned.push_back({session.start, session.session, name->second});
    }
    return planned;
}

bool reminded_of(Session session, ReminderKinds kinds)
{
    // Free practice is reminded of only when kinds is all; qualifying, sprint and race always are,
    // and a session without a day kind never is.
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
    // When off, there are no reminders, and snoozes are dropped too.
    if (!settings.on)
        return reminders;
    for (const PlannedSession &session : sessions) {
        if (!reminded_of(session.session, settings.kinds) || session.start <= now)
            continue;
        const sys_seconds due = session.start - settings.lead;
        // A due instant at or before the last shown has been reminded of already. One that is past
        // but later is shown now: lead 30 min, start 06:00, now 05:40 gives at 05:40 and due
        // 05:30.
        if (last_shown && due <= *last_shown)
            continue;
        reminders.push_back({std::max(due, now), due, session});
    }
    // find compares whole sessions, so a snooze whose session has moved or been renamed is
    // dropped. It is also dropped once now is later than start plus starting_now.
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
    // Orders by when to show, then by session. false sorts before true, so a plain reminder comes
    // before a snoozed one for the same session and instant.
    std::ranges::sort(reminders, [](const Reminder &a, const Reminder &b) {
        return std::tie(a.at, a.session.start, a.session.grand_prix, a.session.session, a.snoozed) <
               std::tie(b.at, b.session.start, b.session.grand_prix, b.session.session, b.snoozed);
    });
    return reminders;
}

sys_seconds snoozed_until(const PlannedSession &session, sys_seconds now)
{
    // Ends snooze_time after now, but never after the start. Once the session has started it ends
    // now.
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
    // When localtime_r fails, the offset is zero. tm_gmtoff is in seconds east of UTC.
    if (!localtime_r(&t, &local))
        return seconds{0};
    return seconds{local.tm_gmtoff};
}

std::string markup_escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Escapes only &, < and >; quotes pass as they are.
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

NotificationText reminder_text(const PlannedSession &session, sys_seconds now, const LocalOffset &offset)
{
    NotificationText text;
    // Once the start is reached the summary reads 「…が始まります」, and before it 「…まであと」 with the
    // minutes left.
    text.summary = session.start <= now ? std::string(spoken_session(session.session)) + "が始まります"
                                        : std::string(spoken_session(session.session)) + "まであと" +
                                              hours_and_minutes(minutes_left(session.start, now));
    const LocalMinute start = local_minute(session.start, offset);
    // The date is shown only when the start falls on a different local day from now.
    text.body = session_name(session) + ' ' + when(start, start.day != local_minute(now, offset).day);
    return text;
}

std::string next_session_line(const PlannedSession &session, sys_seconds now, const LocalOffset &offset)
{
    std::string line = session_name(session) + ' ' + when(local_minute(session.start, offset), true) + "　あと";
    // Rounded up to the minute first, as the reminder's words are: 59 min
    // 58 s is 「1時間」 in both.
    const minutes left = minutes_left(session.start, now);
    // Shows only the largest whole unit, floored: 1 day 23 hours is 「1日」 and 2 h 59 min is 「2時間」.
    if (left >= days{1})
        line += std::to_string(floor<days>(left).count()) + "日";
    else if (left >= hours{1})
        line += std::to_string(floor<hours>(left).count()) + "時間";
    else
        line += std::to_string(left.count()) + "分";
    return line;
}

WeekPlan week_plan(std::span<const PlannedSession> sessions, sys_seconds now)
{
    WeekPlan plan{now, {}};
    for (const PlannedSession &session : sessions) {
        // Takes sessions with now <= start < now + week. The stable sort keeps equal starts in
        // their input order.
        if (session.start >= now && session.start < now + week)
            plan.sessions.push_back(session);
    }
    std::ranges::stable_sort(plan.sessions, {}, &PlannedSession::start);
    return plan;
}

namespace {

// Pairs two lists of one Grand Prix's sessions of one kind, each by start,
// in order (the first practice of a weekend with the first), each pair at
// most max_move apart: the most pairs, then the least moved. Small lists
// (a weekend has a few sessions of a kind); longer ones, which no season
// has, pair in order.
std::vector<std::pair<std::size_t, std::size_t>> paired(std::span<const PlannedSession *const> before,
                                                        std::span<const PlannedSession *const> now)
{
    const auto apart = [&](std::size_t i, std::size_t j) {
        // An absolute difference, so a move earlier counts the same as one later.
        const seconds d = before[i]->start - now[j]->start;
        return d < seconds{0} ? -d : d;
    };
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    constexpr std::size_t longest = 64;
    // Past 64 sessions on either side, index i pairs with i, which avoids the (n+1)(m+1) table.
    if (before.size() > longest || now.size() > longest) {
        for (std::size_t i = 0; i < std::min(before.size(), now.size()); ++i) {
            if (apart(i, i) <= max_move)
                pairs.emplace_back(i, i);
        }
        return pairs;
    }
    // best[i][j]: the pairs of before[i..] with now[j..], as (pairs, -moved).
    struct Best {
        std::size_t pairs = 0;
        seconds moved{};
        // moved is compared with the sides swapped, so more pairs rank higher and, among equal
        // pairs, less moved does; std::max then picks the better.
        bool operator<(const Best &o) const { return std::tie(pairs, o.moved) < std::tie(o.pairs, moved); }
        bool operator==(const Best &) const = default;
    };
    const std::size_t n = before.size(), m = now.size();
    // Row n and column m stay zero and stand for running out of either list.
    std::vector<Best> best((n + 1) * (m + 1));
    const auto at = [&](std::size_t i, std::size_t j) -> Best & { return best[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;) {
            // Filling from the end, each cell takes the best of skipping before[i], skipping
            // now[j], or pairing them if they are within max_move.
            Best b = std::max(at(i + 1, j), at(i, j + 1));
            if (apart(i, j) <= max_move) {
                const Best both{at(i + 1, j + 1).pairs + 1, at(i + 1, j + 1).moved + apart(i, j)};
                b = std::max(b, both);
            }
            at(i, j) = b;
        }
    }
    // Walks the table forward, taking a pair when the cell equals pairing's value and otherwise
    // stepping the side that keeps it. With max_move at least an hour, before [10:00] against now
    // [9:00, 10:30] pairs 10:00 with 10:30 (30 min moved, not 60).
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
        if (apart(i, j) <= max_move &&
            at(i, j) == Best{at(i + 1, j + 1).pairs + 1, at(i + 1, j + 1).moved + apart(i, j)})
            pairs.emplace_back(i++, j++);
        else if (at(i, j) == at(i + 1, j))
            ++i;
        else
            ++j;
    }
    return pairs;
}

} // namespace

std::vector<ScheduleChange> schedule_changes(const WeekPlan &before, std::span<const PlannedSession> sessions,
                                             const ReminderSettings &settings, sys_seconds now)
{
    const sys_seconds week_end = now + week;
    // The sessions of each Grand Prix and kind, as planned and as they are,
    // near the week planned: what a session of that week can have moved to
    // without leaving its weekend.
    std::map<Key, std::pair<std::vector<const PlannedSession *>, std::vector<const PlannedSession *>>> groups;
    // Only sessions of the kinds reminded of are compared, so a change to an unreminded kind
    // raises nothing.
    for (const PlannedSession &old : before.sessions) {
        if (reminded_of(old.session, settings.kinds))
            groups[key_of(old)].first.push_back(&old);
    }
    // Today's sessions are limited to the planned week widened by max_move on each side, as far as
    // a planned session can have moved.
    const sys_seconds near_from = before.made - max_move, near_until = before.made + week + max_move;
    for (const PlannedSession &session : sessions) {
        if (reminded_of(session.session, settings.kinds) && session.start >= near_from && session.start < near_until)
            groups[key_of(session)].second.push_back(&session);
    }
    // A Grand Prix still in the calendar on that weekend.
    const auto weekend_there = [&](const PlannedSession &old) {
        return std::ranges::any_of(sessions, [&](const PlannedSession &s) {
            return s.grand_prix == old.grand_prix && s.start - old.start <= max_move &&
                   old.start - s.start <= max_move;
        });
    };
    const auto coming = [&](sys_seconds at) { return at > now && at < week_end; };
    // The last plan saw the sessions from when it was made, for a week.
    const sys_seconds seen_until = std::min(before.made + week, week_end);
    std::vector<ScheduleChange> changes;
    for (auto &[key, lists] : groups) {
        auto &[old_sessions, new_sessions] = lists;
        const auto by_start = [](const PlannedSession *a, const PlannedSession *b) { return a->start < b->start; };
        std::ranges::stable_sort(old_sessions, by_start);
        std::ranges::stable_sort(new_sessions, by_start);
        std::vector<bool> old_paired(old_sessions.size()), new_paired(new_sessions.size());
        for (const auto &[i, j] : paired(old_sessions, new_sessions)) {
            old_paired[i] = new_paired[j] = true;
            const PlannedSession &old = *old_sessions[i], &moved = *new_sessions[j];
            // Never to or from a session already run.
            if (moved.start != old.start && moved.start > now && old.start > now &&
                (coming(old.start) || coming(moved.start)))
                changes.push_back({ChangeKind::moved, moved, old.start});
        }
        for (std::size_t i = 0; i < old_sessions.size(); ++i) {
            const PlannedSession &old = *old_sessions[i];
            // An unpaired old session still ahead is reported even when it lies beyond the coming
            // week.
            if (!old_paired[i] && old.start > now)
                changes.push_back({weekend_there(old) ? ChangeKind::cancelled : ChangeKind::gone, old, {}});
        }
        for (std::size_t j = 0; j < new_sessions.size(); ++j) {
            const PlannedSession &session = *new_sessions[j];
            // New sessions count only from when the old plan was made until seen_until.
            if (!new_paired[j] && session.start > now && session.start < seen_until && session.start >= before.made)
                changes.push_back({ChangeKind::added, session, {}});
        }
    }
    // Groups come out in map key order, and the stable sort by start keeps that order among equal
    // starts.
    std::ranges::stable_sort(changes, {}, [](const ScheduleChange &c) { return c.session.start; });
    return changes;
}

NotificationText change_text(std::span<const ScheduleChange> changes, const LocalOffset &offset)
{
    NotificationText text;
    text.summary = "日程が変わりました";
    // One line per change, joined by line ends under one summary.
    for (const ScheduleChange &change : changes) {
        if (!text.body.empty())
            text.body += '\n';
        text.body += session_name(change.session);
        const LocalMinute start = local_minute(change.session.start, offset);
        switch (change.kind) {
        case ChangeKind::moved: {
            const LocalMinute old = local_minute(change.old_start, offset);
            // The moved line dates both times only when they fall on different local days. An
            // added session is always dated.
            const bool dated = old.day != start.day;
            text.body += "の時刻が変わりました " + when(old, dated) + " → " + when(start, dated);
            break;
        }
        case ChangeKind::cancelled:
            text.body += "が中止になりました";
            break;
        case ChangeKind::gone:
            text.body += "がカレンダーからなくなりました";
            break;
        case ChangeKind::added:
            text.body += "が追加されました " + when(start, true);
            break;
        }
    }
    return text;
}

} // namespace toriv
