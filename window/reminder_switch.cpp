/*
 * Runs the reminder switch and the next-session query from the command line, with no display.
 * switch_reminders reads the stored settings and prints them when no value is given. To turn
 * reminders off it removes the autostart entry; to turn them on it writes the entry, then the
 * settings, taking a new entry back if the settings fail, and starts the companion detached.
 * print_next_sessions loads the seasons from the folders beside the running program and prints the
 * first planned session after now. Problems go to stderr behind a toriv prefix.
 */
#include "reminder_switch.h"

#include "files/calendar_program.h"
#include "files/user_folders.h"
#include "reminderplan/reminder_files.h"
#include "reminderplan/reminder_plan.h"
#include "seasons/season_library.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace toriv {

namespace {

// Resolves /proc/self/exe; any error, such as a system without /proc, gives an empty path.
std::filesystem::path own_folder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

void complain(const std::string &line)
{
    std::fprintf(stderr, "toriv: %s\n", line.c_str());
}

// Whether a session bus is there for the companion: named by the
// environment, or the user's bus in the runtime folder.
bool session_bus_here()
{
    // A non-empty address counts without being checked; otherwise the runtime folder must hold a
    // socket named bus.
    if (const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const std::filesystem::path runtime = user_folders().runtime;
    struct stat bus { };
    return !runtime.empty() && ::stat((runtime / "bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode);
}

// Starts the companion apart from this process (its own session, a
// grandchild so that nothing waits for it); it exits at once, quietly, when
// one already runs. Empty when started, else why not.
std::string start_companion()
{
    const std::filesystem::path program = companion_program();
    // Checked first so that a missing or non-executable companion is reported with its path, since
    // the grandchild's failed exec is never seen.
    if (::access(program.c_str(), X_OK) != 0)
        return "cannot start " + program.string() + ": " + std::strerror(errno);
    const pid_t child = ::fork();
    if (child < 0)
        return std::string("cannot start the reminders' companion: ") + std::strerror(errno);
    // The child starts a new session, forks again and exits at once; the orphaned grandchild execs
    // the companion with stdin and stdout on /dev/null and stderr kept.
    if (child == 0) {
        ::setsid();
        if (::fork() != 0)
            ::_exit(0);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
        }
        ::execl(program.c_str(), program.c_str(), "--quiet-if-running", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // Reaps the first child, retrying on EINTR, so no zombie remains; its status is not looked at.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    return {};
}

} // namespace

std::filesystem::path companion_program()
{
    return calendar_program("toriv-remind", TORIV_REMIND_FROM_BIN, TORIV_REMIND_INSTALLED);
}

int switch_reminders(const std::optional<std::string> &value)
{
    const StoredSettings read = read_stored_settings(complain);
    const ReminderSettings &stored = read.settings;
    if (!value) {
        std::fputs(reminders_state_line(stored).c_str(), stdout);
        return 0;
    }
    const auto request = parse_reminders_request(*value);
    // An unparsable value returns 2 with nothing printed here.
    if (!request)
        return 2;
    const ReminderSettings settings = requested_settings(stored, *request);
    const std::filesystem::path entry = autostart_entry_file();
    const std::filesystem::path file = reminder_settings_file();
    if (entry.empty() || file.empty()) {
        complain("neither XDG_CONFIG_HOME nor HOME is set: the reminders have nowhere to keep their settings");
        return 1;
    }
    // Turning off touches only the entry and leaves the settings file as it was; a missing entry
    // is not an error for this remove.
    if (!settings.on) {
        std::error_code error;
        std::filesystem::remove(entry, error);
        if (error) {
            complain("cannot remove " + entry.string() + ": " + error.message());
            return 1;
        }
        std::fputs(reminders_state_line(settings).c_str(), stdout);
        return 0;
    }
    // Turning on rewrites the settings from read.text, so an unreadable file would lose what it
    // holds.
    if (!read.readable) {
        complain("cannot change " + file.string() + " without losing what it holds (the reminders stay " +
                 (stored.on ? "as they were)" : "off)"));
        return 1;
    }
    // The entry first: when it cannot be written nothing has changed; when
    // the settings then cannot be, the entry is taken back.
    const bool was_on = stored.on;
    std::string why;
    const auto entry_text = autostart_entry(companion_program(), why);
    if (!entry_text) {
        complain("cannot write " + entry.string() + ": " + why + " (the reminders stay " +
                 (was_on ? "on as they were)" : "off)"));
        return 1;
    }
    if (const std::error_code failed = write_small_file(entry, *entry_text)) {
        complain(cannot_write_line(entry, failed) + " (the reminders stay " + (was_on ? "on as they were)" : "off)"));
        return 1;
    }
    if (const std::error_code failed = write_small_file(file, updated_reminder_settings(read.text, settings))) {
        // Only a newly written entry is taken back: when the reminders were on, the entry existed
        // before and stays.
        if (!was_on)
            std::filesystem::remove(entry);
        complain(cannot_write_line(file, failed) + " (the reminders stay " + (was_on ? "as they were)" : "off)"));
        return 1;
    }
    std::fputs(reminders_state_line(settings).c_str(), stdout);
    // The settings are saved by this point, so a missing bus still exits 0.
    if (!session_bus_here()) {
        // Started here it could only say the same and end.
        complain("no session bus here (DBUS_SESSION_BUS_ADDRESS is not set and XDG_RUNTIME_DIR holds none): the "
                 "reminders start at the next login");
        return 0;
    }
    if (const std::string failed = start_companion(); !failed.empty()) {
        complain(failed + "; the reminders start at the next login");
        return 1;
    }
    return 0;
}

int print_next_sessions(bool json)
{
    const SeasonLibrary::Report report = [](const std::string &line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    SeasonLibrary library(default_season_folders(own_folder()), default_season_cache(), report);
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    // The years from yesterday on: the next session is later than now in
    // every zone.
    const std::vector<PlannedSession> sessions = planned_sessions(
        library.load_years().from(std::chrono::floor<std::chrono::days>(now) - std::chrono::days{1}));
    // Takes the first session in the list's order that starts after now.
    const auto next = std::ranges::find_if(sessions, [now](const PlannedSession &s) { return s.start > now; });
    if (json) {
        std::fputs(next_sessions_json(sessions, now, process_zone_offset, 5).c_str(), stdout);
    } else if (next != sessions.end()) {
        std::fputs((next_session_line(*next, now, process_zone_offset) + "\n").c_str(), stdout);
    } else {
        complain("no later session is known");
    }
    // JSON is printed even when no later session exists, but the status is still 1 then, as in the
    // other forms.
    return next == sessions.end() ? 1 : 0;
}

} // namespace toriv
