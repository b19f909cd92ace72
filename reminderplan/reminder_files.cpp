/*
 * Reads and writes the companion's small text files: the reminder settings, the autostart entry
 * whose presence decides whether reminders are on, the last reminded instant and the week's plan.
 * Each lives under a user folder; when that folder is unknown, its path is empty. Instants are
 * stored as UTC text of the form YYYY-MM-DDTHH:MM:SSZ through format_utc and parse_utc. Settings
 * are parsed leniently line by line and rewritten in place, so a person's comments and line ends
 * survive. The rest turns a command-line value into settings and renders settings and upcoming
 * sessions as text and JSON.
 */
#include "reminder_files.h"

#include "files/regular_file.h"
#include "files/user_folders.h"
#include "files/whole_file.h"
#include "schedule/calendar_words.h"
#include "seasons/ascii_text.h"
#include "seasons/problem_line.h"
#include "seasons/utf8.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toriv {

using namespace std::chrono;

namespace {

// clang-format off
constexpr std::array<std::string_view, last_session_value + 1> session_keys{
    "", "practice", "practice1", "practice2", "practice3", "sprint_qualifying", "qualifying", "sprint", "race",
};
// clang-format on

std::optional<int> number(std::string_view text)
{
    int value = 0;
    // from_chars takes no leading space or '+' but does take '-', so "-5" gives -5 and callers
    // must range-check. The whole text must be digits, so "10 " is refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// The lines of a text, without their line ends; a last line without one too.
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    // For example, "a\nb\n" and "a\nb" both give {"a","b"}, and "\n\n" gives two empty lines. A
    // '\r' before each '\n' is kept for callers to strip.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return lines;
}

std::filesystem::path in_folder(const std::filesystem::path &folder, const char *name)
{
    // An unknown user folder gives an empty path, not a bare file name, so no file is looked for
    // in the working folder.
    return folder.empty() ? folder : folder / name;
}

void pad(std::string &out, unsigned value, int width)
{
    std::string digits = std::to_string(value);
    // Pads with zeros to the width but never cuts: pad(out, 7, 2) appends "07", and pad(out,
    // 12345, 4) appends "12345".
    out.append(static_cast<std::size_t>(std::max(0, width - static_cast<int>(digits.size()))), '0');
    out += digits;
}

} // namespace

std::string format_reminder_settings(const ReminderSettings &settings)
{
    // The template explains itself to a person who opens the file. Only the last two lines carry
    // values, and parse_reminder_settings reads them back.
    return "# Reminders before each Formula One session, as \"toriv --reminders\" sets them.\n"
           "# They are on while ~/.config/autostart/toriv-remind.desktop exists\n"
           "# (toriv --reminders on|off).\n"
           "# minutes: how long before a session starts, 1 to 1440.\n"
           "# sessions: main (qualifying, sprint qualifying, sprint and race) or all\n"
           "# (free practice too).\n"
           "minutes=" +
           std::to_string(settings.lead.count()) +
           "\nsessions=" + (settings.kinds == ReminderKinds::all ? "all" : "main") + "\n";
}

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // A trailing '\r' is trimmed here, so keys and values from a CRLF file compare the same as
    // those from an LF one.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

enum class SettingsKey : std::uint8_t { none, minutes, sessions };

// A line's key, as a person may write it: " Minutes = 10 ".
SettingsKey key_of_line(std::string_view line, std::string_view &value)
{
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return SettingsKey::none;
    // Keys are trimmed and lowered, so " Minutes = 10 " is minutes with the value "10". value is
    // set only when the line has an '='.
    const std::string key = ascii_lowered(trimmed(line.substr(0, equals)));
    value = trimmed(line.substr(equals + 1));
    return key == "minutes" ? SettingsKey::minutes : key == "sessions" ? SettingsKey::sessions : SettingsKey::none;
}

bool comment_or_blank(std::string_view line)
{
    line = trimmed(line);
    // Both '#' and ';' start a comment, even after leading blanks.
    return line.empty() || line[0] == '#' || line[0] == ';';
}

} // namespace

ParsedSettings parse_reminder_settings(std::string_view text)
{
    ParsedSettings parsed;
    // A UTF-8 byte order mark is skipped so that a key on the first line still matches.
    if (text.starts_with(byte_order_mark))
        text.remove_prefix(byte_order_mark.size());
    std::size_t number_of_line = 0;
    for (const std::string_view line : lines_of(text)) {
        // Every line is counted, comments and blanks too, so the reported number is the file's own
        // line number.
        ++number_of_line;
        if (comment_or_blank(line))
            continue;
        std::string_view value;
        const SettingsKey key = key_of_line(line, value);
        bool understood = false;
        if (key == SettingsKey::minutes) {
            const auto lead = number(value);
            // A value outside shortest_lead to longest_lead is reported like an unknown key, and
            // the lead keeps its earlier value. A later valid line still overrides an earlier one.
            understood = lead && minutes{*lead} >= shortest_lead && minutes{*lead} <= longest_lead;
            if (understood)
                parsed.settings.lead = minutes{*lead};
        } else if (key == SettingsKey::sessions) {
            const std::string kinds = ascii_lowered(value);
            understood = kinds == "main" || kinds == "all";
            if (understood)
                parsed.settings.kinds = kinds == "all" ? ReminderKinds::all : ReminderKinds::main;
        }
        if (!understood)
            parsed.not_understood.push_back("line " + std::to_string(number_of_line) + ": " +
                                            escape_controls(trimmed(line).substr(0, 80)));
    }
    return parsed;
}

std::string updated_reminder_settings(std::string_view before, const ReminderSettings &settings)
{
    // Only an empty text gets the full template; any other text is edited line by line.
    if (before.empty())
        return format_reminder_settings(settings);
    const std::string minutes_line = "minutes=" + std::to_string(settings.lead.count());
    const std::string sessions_line =
        std::string("sessions=") + (settings.kinds == ReminderKinds::all ? "all" : "main");
    std::string out;
    // A byte order mark is kept at the front of the output.
    if (before.starts_with(byte_order_mark)) {
        out += byte_order_mark;
        before.remove_prefix(byte_order_mark.size());
    }
    bool wrote_minutes = false, wrote_sessions = false;
    for (const std::string_view line : lines_of(before)) {
        std::string_view value;
        // Every minutes or sessions line is replaced with the new value, so duplicates all agree.
        // Comments, blanks and other lines are copied unchanged.
        const SettingsKey key = comment_or_blank(line) ? SettingsKey::none : key_of_line(line, value);
        if (key == SettingsKey::minutes) {
            out += minutes_line;
            wrote_minutes = true;
        } else if (key == SettingsKey::sessions) {
            out += sessions_line;
            wrote_sessions = true;
        } else {
            out += line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
        }
        // Each line keeps its own ending: a CRLF line stays CRLF, and a last line without a
        // newline gains one.
        out += line.ends_with('\r') ? "\r\n" : "\n";
    }
    // Keys the file lacked are appended at the end, with LF endings.
    if (!wrote_minutes)
        out += minutes_line + "\n";
    if (!wrote_sessions)
        out += sessions_line + "\n";
    return out;
}

std::string format_utc(sys_seconds at)
{
    const sys_days day = floor<days>(at);
    const year_month_day ymd{day};
    // The date comes from flooring to whole days and the time from what is left. For example, the
    // start of 2026-03-28 plus 6 hours gives 2026-03-28T06:00:00Z.
    const hh_mm_ss time{at - day};
    std::string out;
    pad(out, static_cast<unsigned>(static_cast<int>(ymd.year())), 4);
    out += '-';
    pad(out, static_cast<unsigned>(ymd.month()), 2);
    out += '-';
    pad(out, static_cast<unsigned>(ymd.day()), 2);
    out += 'T';
    pad(out, static_cast<unsigned>(time.hours().count()), 2);
    out += ':';
    pad(out, static_cast<unsigned>(time.minutes().count()), 2);
    out += ':';
    pad(out, static_cast<unsigned>(time.seconds().count()), 2);
    out += 'Z';
    return out;
}

std::optional<sys_seconds> parse_utc(std::string_view text)
{
    // YYYY-MM-DDTHH:MM:SSZ
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    // number accepts a '-' sign, but the checks below catch it: a negative year fails the 1970
    // check, and a negative month or day fails ymd.ok().
    const auto y = number(text.substr(0, 4)), mo = number(text.substr(5, 2)), d = number(text.substr(8, 2)),
               h = number(text.substr(11, 2)), mi = number(text.substr(14, 2)), s = number(text.substr(17, 2));
    // Hours, minutes and seconds are bounded here because they are added as plain durations that
    // year_month_day does not check. A leap second :60 is refused.
    if (!y || !mo || !d || !h || !mi || !s || *h > 23 || *mi > 59 || *s > 59)
        return std::nullopt;
    const year_month_day ymd{year{*y}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*d)}};
    // ymd.ok() refuses dates that do not exist, such as 2026-02-30.
    if (!ymd.ok() || *y < 1970)
        return std::nullopt;
    return sys_days{ymd} + hours{*h} + minutes{*mi} + seconds{*s};
}

std::string format_reminded(sys_seconds due)
{
    return format_utc(due) + "\n";
}

std::optional<sys_seconds> parse_reminded(std::string_view text)
{
    // The file must hold exactly one instant and a newline. A file cut off before its newline
    // reads as nothing.
    if (!text.ends_with('\n'))
        return std::nullopt;
    text.remove_suffix(1);
    return parse_utc(text);
}

std::string_view session_key(Session session)
{
    const auto i = static_cast<std::size_t>(session);
    // An out-of-range Session gives an empty key rather than reading past the table.
    return i < session_keys.size() ? session_keys[i] : std::string_view{};
}

std::string format_week_plan(const WeekPlan &plan)
{
    // For example: "made 2026-03-23T00:00:00Z\n" then "2026-03-28T06:00:00Z qualifying Japanese
    // Grand Prix\n", one line for each session.
    std::string out = "made " + format_utc(plan.made) + "\n";
    for (const PlannedSession &session : plan.sessions)
        out += format_utc(session.start) + " " + std::string(session_key(session.session)) + " " +
               session.grand_prix + "\n";
    return out;
}

std::optional<WeekPlan> parse_week_plan(std::string_view text)
{
    // A file without its final newline is refused whole, as is a file with any malformed line, so
    // a plan is never read in part.
    if (!text.ends_with('\n'))
        return std::nullopt;
    const std::vector<std::string_view> lines = lines_of(text);
    if (lines.empty() || !lines[0].starts_with("made "))
        return std::nullopt;
    WeekPlan plan;
    const auto made = parse_utc(lines[0].substr(5));
    if (!made)
        return std::nullopt;
    plan.made = *made;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::size_t space = line.find(' ');
        const std::size_t second = space == std::string_view::npos ? space : line.find(' ', space + 1);
        // Only the first two spaces split the line, so the grand prix name may hold spaces, but it
        // must not be empty.
        if (second == std::string_view::npos || second + 1 >= line.size())
            return std::nullopt;
        const auto start = parse_utc(line.substr(0, space));
        const std::string_view key = line.substr(space + 1, second - space - 1);
        // The search starts after the table's first entry, so a line cannot name index 0, and the
        // offset found is the Session value.
        const auto found = std::find(session_keys.begin() + 1, session_keys.end(), key);
        if (!start || found == session_keys.end())
            return std::nullopt;
        plan.sessions.push_back(
            {*start, static_cast<Session>(found - session_keys.begin()), std::string(line.substr(second + 1))});
    }
    return plan;
}

std::filesystem::path reminder_settings_file()
{
    return in_folder(user_folders().config, "reminders.conf");
}

std::filesystem::path autostart_entry_file()
{
    return in_folder(user_folders().autostart, "toriv-remind.desktop");
}

std::filesystem::path reminded_file()
{
    return in_folder(user_folders().state, "reminded");
}

std::filesystem::path week_plan_file()
{
    return in_folder(user_folders().state, "week");
}

std::optional<std::string> autostart_exec(const std::filesystem::path &companion, std::string &why)
{
    // The Exec key of the Desktop Entry specification: one argument in
    // double quotes, inside which ", `, $ and \ take a backslash; then the
    // value is a string, whose own escapes double every backslash; and %
    // starts a field code, so a % is written %%. A control character cannot
    // be written as an argument, and the file is UTF-8.
    const std::string path = companion.string();
    // The path is checked as UTF-8 first, character by character. It is refused if it holds a C0
    // or C1 control character or DEL.
    for (std::size_t i = 0; i < path.size();) {
        const Decoded c = decode_utf8(path, i);
        if (!c.valid) {
            why = "the path " + escape_controls(path) + " is not UTF-8, which an autostart entry cannot hold";
            return std::nullopt;
        }
        if (c.code < 0x20 || c.code == 0x7f || (c.code >= 0x80 && c.code <= 0x9f)) {
            why = "the path " + escape_controls(path) +
                  " holds a control character, which an autostart entry cannot hold";
            return std::nullopt;
        }
        i += c.length;
    }
    std::string exec = "\"";
    // Two layers of escaping apply. The quoting gives ", ` and $ one backslash, which the string
    // escapes then double, so /opt/a$b becomes "/opt/a\\$b". A backslash becomes four backslashes,
    // and % becomes %%.
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$')
            exec += "\\\\";
        else if (c == '\\')
            exec += "\\\\\\";
        else if (c == '%')
            exec += '%';
        exec += c;
    }
    exec += '"';
    return exec;
}

std::optional<std::string> autostart_entry(const std::filesystem::path &companion, std::string &why)
{
    const auto exec = autostart_exec(companion, why);
    if (!exec)
        return std::nullopt;
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Formula One session reminders\n"
           "Name[ja]=Ｆ１ セッションのリマインダー\n"
           "Comment=Reminds of each session before it starts; toriv --reminders off turns this off\n"
           "Comment[ja]=各セッションの前に知らせます（toriv --reminders off で止まります）\n"
           "Exec=" +
           *exec +
           "\n"
           "Icon=toriv\n"
           "NoDisplay=true\n"
           "Terminal=false\n";
}

bool reminders_on(const std::function<void(const std::string &)> &complain)
{
    // A desktop's list of startup programs switches an entry off with
    // Hidden=true (as XDG autostart has it) rather than removing it.
    const std::filesystem::path entry = autostart_entry_file();
    // A missing file gives nothing and no complaint, so reminders are simply off. Only a file that
    // cannot be read, or is not a regular file, is complained about.
    const auto text = entry.empty() ? std::nullopt : read_small_file(entry, [&](const std::string &line) {
        if (complain)
            complain(line + ": the reminders are taken as off");
    });
    if (!text)
        return false;
    // Only the exact lines Hidden=true and X-GNOME-Autostart-enabled=false turn the entry off,
    // compared after stripping a trailing '\r'. Any other content leaves reminders on.
    for (std::string_view line : lines_of(*text)) {
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")
            return false;
    }
    return true;
}

StoredSettings read_stored_settings(const std::function<void(const std::string &)> &complain)
{
    StoredSettings stored;
    const std::filesystem::path file = reminder_settings_file();
    if (!file.empty()) {
        constexpr std::size_t limit = 1 << 20;
        RegularFile read = read_regular_file(file, limit);
        // A file over the limit comes back as read but not whole, so it falls to the next branch
        // and is reported as larger than 1 MiB.
        if (read.outcome == RegularFile::Outcome::read && read.whole) {
            ParsedSettings parsed = parse_reminder_settings(read.bytes);
            stored.settings = parsed.settings;
            for (const std::string &line : parsed.not_understood)
                complain(file.string() + ": " + line +
                         " is not understood: the default is taken, the file left as it is");
            stored.text = std::move(read.bytes);
        } else if (read.outcome != RegularFile::Outcome::missing) {
            const std::string why = read.outcome == RegularFile::Outcome::not_regular ? "not a regular file"
                                    : read.outcome == RegularFile::Outcome::failed    ? read.error.message()
                                                                                      : "larger than 1 MiB";
            complain(file.string() + ": " + why + ": the reminders' defaults are taken, the file left as it is");
            // A missing file is not a failure: defaults are taken and readable stays true. Only a
            // file that is present but unreadable clears it.
            stored.readable = false;
        }
    }
    // Whether reminders are on comes from the autostart entry, never from the settings file.
    stored.settings.on = reminders_on(complain);
    return stored;
}

ReminderSettings read_reminder_settings(const std::function<void(const std::string &)> &complain)
{
    return read_stored_settings(complain).settings;
}

std::optional<std::string> read_small_file(const std::filesystem::path &path,
                                           const std::function<void(const std::string &)> &complain)
{
    // Small files only: anything larger is not one of ours. Never a FIFO.
    constexpr std::size_t limit = 1 << 20;
    RegularFile read = read_regular_file(path, limit);
    if (complain && read.outcome == RegularFile::Outcome::not_regular)
        complain(path.string() + ": not a regular file (remove it), so it is not read");
    else if (complain && read.outcome == RegularFile::Outcome::failed)
        complain(path.string() + ": cannot be read (" + read.error.message() + ")");
    // A file over the limit comes back read but not whole, and is refused here without a
    // complaint.
    if (read.outcome != RegularFile::Outcome::read || !read.whole)
        return std::nullopt;
    return std::move(read.bytes);
}

std::error_code write_small_file(const std::filesystem::path &path, std::string_view text)
{
    // The parent folder is made first, so the first write into a fresh state or config folder can
    // succeed.
    if (const std::error_code made = make_user_folder(path.parent_path()))
        return made;
    return write_whole_file(path, text);
}

std::string cannot_write_line(const std::filesystem::path &path, const std::error_code &error)
{
    return "cannot write " + path.string() + ": " + error.message();
}

std::optional<RemindersRequest> parse_reminders_request(std::string_view value)
{
    using Kind = RemindersRequest::Kind;
    if (value == "on")
        return RemindersRequest{Kind::on, default_lead};
    if (value == "off")
        return RemindersRequest{Kind::off, {}};
    if (value == "all")
        return RemindersRequest{Kind::all, {}};
    if (value == "main")
        return RemindersRequest{Kind::main, {}};
    const auto lead = number(value);
    // Words other than the four, and numbers outside the lead range, give nothing, for the caller
    // to report.
    if (!lead || minutes{*lead} < shortest_lead || minutes{*lead} > longest_lead)
        return std::nullopt;
    return RemindersRequest{Kind::minutes, minutes{*lead}};
}

ReminderSettings requested_settings(const ReminderSettings &stored, const RemindersRequest &request)
{
    using Kind = RemindersRequest::Kind;
    ReminderSettings settings = stored;
    switch (request.kind) {
    case Kind::show:
        break;
    case Kind::off:
        settings.on = false;
        break;
    // "on" carries default_lead, so it resets a chosen lead as well as turning reminders on. A
    // bare number sets the lead and turns them on. "all" and "main" keep the lead.
    case Kind::on:
    case Kind::minutes:
        settings.on = true;
        settings.lead = request.lead;
        break;
    case Kind::all:
    case Kind::main:
        settings.on = true;
        settings.kinds = request.kind == Kind::all ? ReminderKinds::all : ReminderKinds::main;
        break;
    }
    return settings;
}

std::string reminders_state_line(const ReminderSettings &settings)
{
    if (!settings.on)
        return "reminders off\n";
    const auto count = settings.lead.count();
    // For example, a lead of 1 with main kinds gives "reminders on: 1 minute before qualifying,
    // sprint qualifying, sprint and race\n".
    return "reminders on: " + std::to_string(count) + (count == 1 ? " minute" : " minutes") + " before " +
           (settings.kinds == ReminderKinds::all ? "every session, free practice too"
                                                 : "qualifying, sprint qualifying, sprint and race") +
           "\n";
}

namespace {

void append_json_string(std::string &out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static constexpr char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[(c >> 4) & 0xf];
            out += hex[c & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
}

// "2026-03-28T15:00:00+09:00"
std::string local_iso(sys_seconds at, seconds offset)
{
    // The local time is formatted as if it were UTC, then its Z is replaced by the offset. An
    // offset of 32400 seconds gives +09:00, and -12600 gives -03:30.
    std::string out = format_utc(at + offset);
    out.pop_back(); // the Z
    const auto total = offset.count();
    const auto magnitude = total < 0 ? -total : total;
    out += total < 0 ? '-' : '+';
    pad(out, static_cast<unsigned>(magnitude / 3600), 2);
    out += ':';
    pad(out, static_cast<unsigned>(magnitude / 60 % 60), 2);
    return out;
}

} // namespace

std::string next_sessions_json(std::span<const PlannedSession> sessions, sys_seconds now, const LocalOffset &offset,
                               std::size_t count)
{
    std::string out = "[";
    std::size_t written = 0;
    for (const PlannedSession &session : sessions) {
        // Sessions already started are skipped. At most count of the rest are written, in the
        // order given; with none, the result is "[]\n".
        if (session.start <= now)
            continue;
        if (written == count)
            break;
        out += written++ == 0 ? "\n  {" : ",\n  {";
        out += "\"grand_prix\": ";
        append_json_string(out, session.grand_prix);
        out += ", \"session\": ";
        append_json_string(out, session_key(session.session));
        out += ", \"name\": ";
        append_json_string(out, spoken_session(session.session));
        out += ", \"utc\": \"" + format_utc(session.start) + "\", \"local\": \"" +
               local_iso(session.start, offset(session.start)) + "\"}";
    }
    out += written == 0 ? "]\n" : "\n]\n";
    return out;
}

} // namespace toriv
