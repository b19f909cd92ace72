// toriv-remind: the companion that shows a notification before each
// session while the calendar's window is closed. Started at login by the
// autostart entry that "toriv --reminders on" writes, and at once by that
// command; it ends when the entry is removed ("toriv --reminders off").
//
// One a user: it holds a lock in the user's runtime folder
// ($XDG_RUNTIME_DIR/toriv-remind.lock), which two logins share, and owns the
// name org.example.toriv.Remind on the session bus; a second one exits
// saying so (quietly with --quiet-if-running, as "toriv --reminders" starts
// it). The session bus is the one the environment names, or the user's bus
// in the runtime folder, never one started for it (X11's autolaunch): with
// none it says so and exits 1. When the bus goes away (the session ended)
// it ends too.
#include "feeds/refresh_timing.h"
#include "files/calendar_program.h"
#include "files/user_folders.h"
#include "remind/companion.h"
#include "reminderplan/reminder_files.h"
#include "seasons/season_library.h"
#include "seasons/utf8_locale.h"
#include "desktop/termination_signals.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <system_error>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *bus_name = "org.example.toriv.Remind";

// An address's value as D-Bus escapes it: bytes other than [-0-9A-Za-z_/.\*]
// as %XX.
std::string bus_escaped(const std::string &text)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || c == '-' || c == '_' ||
            c == '/' || c == '.' || c == '\\' || c == '*') {
            out += c;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0xf];
        }
    }
    return out;
}

// The session bus: DBUS_SESSION_BUS_ADDRESS, else the user's bus in the
// runtime folder (set in the environment, so that what it starts shares
// it); false when there is none. Never anything that would start a bus.
bool find_session_bus()
{
    if (const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const std::filesystem::path runtime = toriv::user_folders().runtime;
    struct stat bus { };
    if (runtime.empty() || ::stat((runtime / "bus").c_str(), &bus) != 0 || !S_ISSOCK(bus.st_mode))
        return false;
    return ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus_escaped(runtime / "bus")).c_str(), 1) == 0;
}

// Holds the user's lock for the life of the process; false when another
// companion holds it. Without a runtime folder the bus name alone decides.
bool lock_for_user()
{
    const std::filesystem::path runtime = toriv::user_folders().runtime;
    if (runtime.empty())
        return true;
    const std::filesystem::path lock = runtime / "toriv-remind.lock";
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "toriv-remind: cannot open %s: %s; the session bus's name alone keeps it one a user\n",
                     lock.c_str(), std::strerror(errno));
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true; // held until the process ends; the descriptor stays open
    ::close(fd);
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    toriv::choose_utf8_locale();
    bool quiet_if_running = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quiet-if-running") == 0) {
            quiet_if_running = true;
        } else {
            std::fprintf(stderr,
                         "toriv-remind: unknown argument %s\n"
                         "Usage: toriv-remind [--quiet-if-running]\n"
                         "Shows a notification before each Formula One session; turned on and off\n"
                         "with \"toriv --reminders on|off\".\n",
                         argv[i]);
            return 2;
        }
    }
    // Between reminders the companion sleeps in one poll: Qt's own event
    // loop does that as well as GLib's, without the pages of Qt's bridge to
    // GLib's loop staying resident. Chosen for this thread and the bus's;
    // the programs it starts (the calendar, toriv-fetch) get the
    // environment as it was.
    const bool glib_declined = qEnvironmentVariableIsSet("QT_NO_GLIB");
    if (!glib_declined)
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    if (!find_session_bus()) {
        std::fputs("toriv-remind: no session bus (DBUS_SESSION_BUS_ADDRESS is not set and XDG_RUNTIME_DIR holds "
                   "none), so no notifications\n",
                   stderr);
        return 1;
    }
    QDBusConnection bus = QDBusConnection::sessionBus(); // its thread's event loop made
    if (!glib_declined)
        qunsetenv("QT_NO_GLIB");
    if (!bus.isConnected()) {
        std::fprintf(stderr, "toriv-remind: no session bus, so no notifications: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    if (!toriv::reminders_on(
            [](const std::string &line) { std::fprintf(stderr, "toriv-remind: %s\n", line.c_str()); })) {
        std::fputs("toriv-remind: the reminders are off (toriv --reminders on turns them on)\n", stderr);
        return 0;
    }
    if (!lock_for_user()) {
        if (quiet_if_running)
            return 0;
        std::fputs("toriv-remind: already running for this user (another login's companion holds the lock in "
                   "XDG_RUNTIME_DIR)\n",
                   stderr);
        return 1;
    }
    if (!bus.registerService(QString::fromLatin1(bus_name))) {
        if (quiet_if_running)
            return 0;
        std::fprintf(stderr, "toriv-remind: already running for this user (%s is taken on the session bus)\n",
                     bus_name);
        return 1;
    }
    // A session ending (SIGTERM), SIGHUP and SIGINT: leave the bus cleanly.
    toriv::on_termination_signals(
        app, [] { QCoreApplication::quit(); }, toriv::InheritedIgnore::overridden);

    // The user's season folder, made now (0700) if missing, so that the
    // watch sits on it rather than on ~/.local/share.
    if (const std::filesystem::path folder = toriv::user_season_folder(); !folder.empty()) {
        if (const std::error_code error = toriv::make_user_folder(folder))
            std::fprintf(stderr, "toriv-remind: cannot make %s: %s; a season put there is seen at the next wake-up\n",
                         folder.c_str(), error.message().c_str());
    }
    const std::filesystem::path window =
        toriv::calendar_program("toriv", TORIV_WINDOW_FROM_LIBEXEC, TORIV_WINDOW_INSTALLED);
    toriv::Companion companion(bus, toriv::default_season_folders(window.parent_path()),
                               toriv::default_season_cache(), window, toriv::system_now);
    QTimer::singleShot(0, &companion, &toriv::Companion::replan);
    return app.exec();
}
