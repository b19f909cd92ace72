// The reminders' small files: their texts as pure parse and format pairs,
// where they live, and a plain whole-file write.
//
//  - The settings, $XDG_CONFIG_HOME/toriv/reminders.conf (by default
//    ~/.config/toriv/reminders.conf), "minutes=30" and "sessions=main" with
//    comments that say what they mean; read as a person may write them,
//    written only to change a setting, and then only its line. Whether reminders are on is whether
//    the autostart entry $XDG_CONFIG_HOME/autostart/toriv-remind.desktop
//    exists: one fact in one place, which a desktop's own list of startup
//    programs can also switch off.
//  - What was shown, $XDG_STATE_HOME/toriv/reminded (by default
//    ~/.local/state/toriv/reminded): the instant the last reminder shown fell
//    due, "2026-03-28T05:30:00Z"; written only when one is shown.
//  - What was last planned for the coming week, $XDG_STATE_HOME/toriv/week:
//    "made 2026-03-24T09:00:00Z", then a line a session, "2026-03-28T06:00:00Z
//    qualifying 日本ＧＰ".
// A state file that does not parse is damaged: its reader says so in one
// line and the caller writes it again whole. The settings file is the
// user's: a line not understood is named and left as it is.
#pragma once

#include "reminderplan/reminder_plan.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace toriv {

// The settings file as toriv writes it first, with comments.
std::string format_reminder_settings(const ReminderSettings &settings);

// The minutes and sessions as a person writes them too: a byte order mark,
// spaces around the key, "=" and the value, either in any case ("Sessions
// = ALL"), comments starting with # or ;. `on` is left false. A line not
// understood (an unknown key, a value out of range) leaves its setting at
// the default and is named, "line 3: minutes=lots", in not_understood.
struct ParsedSettings {
    ReminderSettings settings;
    std::vector<std::string> not_understood;
};
ParsedSettings parse_reminder_settings(std::string_view text);

// A settings text changed to `settings` and nothing else: the lines of the
// minutes and the sessions written anew (added at the end when missing),
// every other line kept as it stands, comments and lines not understood
// too; format_reminder_settings() for an empty text.
std::string updated_reminder_settings(std::string_view before, const ReminderSettings &settings);

// "2026-03-28T05:30:00Z"
std::string format_utc(std::chrono::sys_seconds at);
std::optional<std::chrono::sys_seconds> parse_utc(std::string_view text);

std::string format_reminded(std::chrono::sys_seconds due);
std::optional<std::chrono::sys_seconds> parse_reminded(std::string_view text);

std::string format_week_plan(const WeekPlan &plan);
std::optional<WeekPlan> parse_week_plan(std::string_view text);

// "qualifying", as the week file and --next --json write a session.
std::string_view session_key(Session session);

// The files of the environment; empty when neither the XDG variable nor
// HOME gives a folder.
std::filesystem::path reminder_settings_file();
std::filesystem::path autostart_entry_file();
std::filesystem::path reminded_file();
std::filesystem::path week_plan_file();

// The autostart entry that starts the companion at login, by its absolute
// path, and the Exec key's value alone; none for a path an entry cannot
// hold (a control character, not UTF-8), with why in `why`.
std::optional<std::string> autostart_entry(const std::filesystem::path &companion, std::string &why);
std::optional<std::string> autostart_exec(const std::filesystem::path &companion, std::string &why);

// Whether reminders are on: the autostart entry exists and is not switched
// off (Hidden=true, as a desktop's list of startup programs writes it). An
// entry that is not a regular file, or cannot be read, leaves them off and
// is told to complain.
bool reminders_on(const std::function<void(const std::string &)> &complain = {});

// The settings as stored (on from reminders_on()), never written by
// reading: a line not understood takes its default and is named to
// `complain`; a file that cannot be read (not a regular file, over 1 MiB)
// gives the defaults and one line. `text` is the file as it was read, for
// updated_reminder_settings(); `readable` is false when something stands at
// the path that was not read, which a change must not replace.
struct StoredSettings {
    ReminderSettings settings;
    std::string text;
    bool readable = true;
};
StoredSettings read_stored_settings(const std::function<void(const std::string &)> &complain);
ReminderSettings read_reminder_settings(const std::function<void(const std::string &)> &complain);

// A file's whole text; none when it cannot be read (missing included). What
// stands there and is not a regular file (a FIFO, a folder), or cannot be
// read, is told to complain in one line naming it, when given.
std::optional<std::string> read_small_file(const std::filesystem::path &path,
                                           const std::function<void(const std::string &)> &complain = {});

// Writes a file whole: a temporary file beside it, written, flushed and
// renamed over it, the folder made first. No error when done, else what
// failed; nothing is left half written.
std::error_code write_small_file(const std::filesystem::path &path, std::string_view text);

// The line that says so: "cannot write /x/y: Permission denied".
std::string cannot_write_line(const std::filesystem::path &path, const std::error_code &error);

// What "toriv --reminders VALUE" asks: none (VALUE left out) shows the
// state; on (30 minutes, the sessions chosen before), off, all or main (the
// sessions, on), or a number of minutes (on). None for a bad value.
struct RemindersRequest {
    enum class Kind : std::uint8_t { show, on, off, all, main, minutes };
    Kind kind = Kind::show;
    std::chrono::minutes lead{};
};
std::optional<RemindersRequest> parse_reminders_request(std::string_view value);

// The settings after a request, from those stored.
ReminderSettings requested_settings(const ReminderSettings &stored, const RemindersRequest &request);

// "reminders on: 30 minutes before qualifying, sprint qualifying, sprint and
// race", "reminders off", with a line end.
std::string reminders_state_line(const ReminderSettings &settings);

// The next sessions after now (count at most) for panels and status bars, a
// JSON array: [{"grand_prix": "日本ＧＰ", "session": "qualifying", "name":
// "予選", "utc": "2026-03-28T06:00:00Z", "local": "2026-03-28T15:00:00+09:00"}].
std::string next_sessions_json(std::span<const PlannedSession> sessions, std::chrono::sys_seconds now,
                               const LocalOffset &offset, std::size_t count);

} // namespace toriv
