// The reminders before each session, planned: which sessions to remind of,
// at which instants, what was changed in the coming week, and the words of
// each notification.
//
// Everything here is a value computed from its arguments: the sessions (as
// instants in UTC), the settings, "now", what was already shown and the
// local zone (an offset from UTC for any instant), so that a resident
// program can plan again whenever the clock, the seasons, the settings or
// the zone change, and the words always follow the zone of the moment they
// are shown in.
//
// A reminder falls due `lead` before its session starts. One due while
// nothing could show it (the machine asleep, the user logged out) is shown
// late, at once, only while its session has not started; after that it is
// dropped, so a session already run is never spoiled. Reminders are counted
// by the instant they fell due: every reminder due after the last one shown
// is still to come, so a restart never repeats one.
//
// Example: qualifying of "Japanese Grand Prix" at 2026-03-28 06:00 UTC with
// a lead of 30 minutes falls due at 05:30 UTC; shown then in Asia/Tokyo it
// reads 「予選まであと30分」 / 「日本ＧＰ　予選 15:00」. Moved to 07:00 UTC,
// the change reads 「日本ＧＰ　予選の時刻が変わりました 15:00 → 16:00」.
#pragma once

#include "schedule/session.h"
#include "seasons/seasons.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace toriv {

// One session as the reminders know it: its instant, what it is, and the
// name its Grand Prix is shown by ("日本ＧＰ"), which together with the
// session tells one session from another across two plans.
struct PlannedSession {
    std::chrono::sys_seconds start;
    Session session = Session::none;
    std::string grand_prix;
    friend bool operator==(const PlannedSession &, const PlannedSession &) = default;
};

// The timed sessions of the seasons, by start, their Grands Prix named in
// one line (one_line_name()): the names go into notifications, status bars
// and the state files a line a session.
std::vector<PlannedSession> planned_sessions(const Seasons &seasons);

// A name with its control characters (C0, DEL, the C1 controls) and runs of
// spaces made one space, none at either end: "Grand Prix\nof Nowhere" is
// "Grand Prix of Nowhere".
std::string one_line_name(std::string_view name);

// Which sessions are reminded of: the main ones (qualifying, sprint
// qualifying, sprint and race) or all, free practice too.
enum class ReminderKinds : std::uint8_t { main, all };

inline constexpr std::chrono::minutes default_lead{30};
inline constexpr std::chrono::minutes shortest_lead{1};
inline constexpr std::chrono::minutes longest_lead{1440};

struct ReminderSettings {
    bool on = false;
    std::chrono::minutes lead = default_lead; // shortest_lead..longest_lead
    ReminderKinds kinds = ReminderKinds::main;
    friend bool operator==(const ReminderSettings &, const ReminderSettings &) = default;
};

bool reminded_of(Session session, ReminderKinds kinds);

struct Reminder {
    std::chrono::sys_seconds at;  // when to show it: its due instant, or now when late
    std::chrono::sys_seconds due; // its session's start less the lead
    PlannedSession session;
    bool snoozed = false; // a reminder put off, shown again
    friend bool operator==(const Reminder &, const Reminder &) = default;
};

// A reminder put off (its 「5分後」 button) until an instant.
struct Snooze {
    std::chrono::sys_seconds until;
    PlannedSession session;
    friend bool operator==(const Snooze &, const Snooze &) = default;
};

// A reminder put off from now: five minutes later, or at the session's
// start if that is sooner.
inline constexpr std::chrono::minutes snooze_time{5};
std::chrono::sys_seconds snoozed_until(const PlannedSession &session, std::chrono::sys_seconds now);

// How late a reminder put off until its session's start may still come:
// the wake-up at that instant, a moment late on a busy machine. Any later
// (the machine asleep through the start) it is dropped.
inline constexpr std::chrono::seconds starting_now{2};

// The reminders still to show, by the instant to show them: those of the
// chosen sessions due after last_shown whose sessions have not started by
// now, and those put off (snoozed) whose sessions are still there and have
// not started, or start this moment. None while the settings are off.
std::vector<Reminder> plan_reminders(std::span<const PlannedSession> sessions, const ReminderSettings &settings,
                                     std::chrono::sys_seconds now, std::optional<std::chrono::sys_seconds> last_shown,
                                     std::span<const Snooze> snoozed = {});

// Whether a reminder shown now offers 「5分後」: not once its session starts
// (「…が始まります」), where putting it off would only show it again.
bool snooze_offered(const PlannedSession &session, std::chrono::sys_seconds now);

// The local zone at an instant: its offset from UTC there (daylight saving
// included). The caller reads the zone anew whenever it wakes.
using LocalOffset = std::function<std::chrono::seconds(std::chrono::sys_seconds)>;

// The offset of the process's zone (TZ, else the system's), as localtime_r
// gives it.
std::chrono::seconds process_zone_offset(std::chrono::sys_seconds at);

struct NotificationText {
    std::string summary;
    std::string body;
    friend bool operator==(const NotificationText &, const NotificationText &) = default;
};

// A notification's body as the notification specification has it: servers
// may read it as markup, so &, < and > are written &amp; &lt; &gt; (a Grand
// Prix named by a remote feed is no markup and no link).
std::string markup_escaped(std::string_view text);

// 「予選まであと30分」 / 「日本ＧＰ　予選 15:00」: the time left rounded up to the
// minute ("あと1時間30分" past an hour); the date too, 「3/29(日) 15:00」, when
// the session starts on another local day than now; 「予選が始まります」 at its
// start (a reminder put off until then).
NotificationText reminder_text(const PlannedSession &session, std::chrono::sys_seconds now,
                               const LocalOffset &offset);

// 「日本ＧＰ　予選 3/28(土) 15:00　あと4日」: the time left rounded up to the
// minute, as reminder_text() rounds it, then in whole days, else hours,
// else minutes.
std::string next_session_line(const PlannedSession &session, std::chrono::sys_seconds now, const LocalOffset &offset);

// The sessions of the coming week as last planned, to tell what changed.
inline constexpr std::chrono::days week{7};
struct WeekPlan {
    std::chrono::sys_seconds made;
    std::vector<PlannedSession> sessions; // of every kind, starting in [made, made + week), by start
    friend bool operator==(const WeekPlan &, const WeekPlan &) = default;
};
WeekPlan week_plan(std::span<const PlannedSession> sessions, std::chrono::sys_seconds now);

// How far a session can move and stay the same session: within its
// weekend. Further, it is another weekend's.
inline constexpr std::chrono::days max_move{4};

// moved; gone from a weekend still in the calendar (cancelled); gone with
// its whole weekend (its file removed, a feed that no longer lists it:
// nothing says it was called off); added.
enum class ChangeKind : std::uint8_t { moved, cancelled, gone, added };
struct ScheduleChange {
    ChangeKind kind;
    PlannedSession session;               // as it is now; as it was when gone
    std::chrono::sys_seconds old_start{}; // when moved
    friend bool operator==(const ScheduleChange &, const ScheduleChange &) = default;
};

// What changed among the chosen sessions of the next week since the plan
// `before`: a session moved (to or from the next week), one planned that is
// gone and had not started, one of the next week that `before` would have
// held and did not. A session is the same in both by its Grand Prix, kind
// and order among that Grand Prix's sessions of that kind, moved at most
// max_move: never one of another weekend (a Grand Prix of the same name a
// week or a year away) and never one already run. By start.
std::vector<ScheduleChange> schedule_changes(const WeekPlan &before, std::span<const PlannedSession> sessions,
                                             const ReminderSettings &settings, std::chrono::sys_seconds now);

// 「日本ＧＰ　予選の時刻が変わりました 15:00 → 16:00」 (with the dates,
// 「3/28(土) 15:00 → 3/29(日) 10:00」, when the day changes too), 「日本ＧＰ　予選が中止になりました」,
// 「日本ＧＰ　予選がカレンダーからなくなりました」, 「日本ＧＰ　予選が追加されました 3/28(土) 15:00」;
// the summary 「日程が変わりました」 and one line a change.
NotificationText change_text(std::span<const ScheduleChange> changes, const LocalOffset &offset);

} // namespace toriv
