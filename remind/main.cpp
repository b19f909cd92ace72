// toriv-remind: the companion that shows a notification before each
// session while the calendar's window is closed. Started at login by the
// autostart entry that "toriv --reminders on" writes, and at once by that
// command; it ends when the entry is removed ("toriv --reminders off").
//
// One a user: it owns the name org.example.toriv.Remind on the session bus,
// and a second one exits saying so (quietly with --quiet-if-running, as
// "toriv --reminders" starts it).
#include "remind/companion.h"
#include "reminderplan/reminder_files.h"
#include "seasons/season_library.h"
#include "window/termination_signals.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <system_error>

#include <unistd.h>

namespace {

constexpr const char *bus_name = "org.example.toriv.Remind";

// The calendar: beside this program (the build tree), else where the
// install put it from here (the package, wherever its prefix), else where
// it was to be installed.
std::filesystem::path window_program()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        for (const std::filesystem::path &window :
             {self.parent_path() / "toriv", (self.parent_path() / TORIV_WINDOW_FROM_LIBEXEC).lexically_normal()}) {
            if (::access(window.c_str(), X_OK) == 0)
                return window;
        }
    }
    return TORIV_WINDOW_INSTALLED;
}

} // namespace

int main(int argc, char *argv[])
{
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
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "toriv-remind: no session bus, so no notifications: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    if (!toriv::reminders_on()) {
        std::fputs("toriv-remind: the reminders are off (toriv --reminders on turns them on)\n", stderr);
        return 0;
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

    const std::filesystem::path window = window_program();
    toriv::Companion companion(
        bus, toriv::default_season_folders(window.parent_path()), toriv::default_season_cache(), window,
        [] { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); });
    QTimer::singleShot(0, &companion, &toriv::Companion::replan);
    return app.exec();
}
