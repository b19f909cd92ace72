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

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr const char *bus_name = "org.example.toriv.Remind";

int signal_write_end = -1;

void wake_event_loop(int)
{
    const char byte = 0;
    [[maybe_unused]] const ssize_t sent = ::write(signal_write_end, &byte, 1);
}

// SIGTERM (a session ending), SIGHUP and SIGINT end the event loop, so that
// the companion leaves the bus cleanly.
void quit_on_termination_signals(QCoreApplication &app)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    signal_write_end = ends[1];
    ::fcntl(signal_write_end, F_SETFL, ::fcntl(signal_write_end, F_GETFL) | O_NONBLOCK);
    auto *notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction action = {};
        action.sa_handler = wake_event_loop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal_number, &action, nullptr);
    }
}

// The calendar: beside this program (the build tree), else where the
// package installs it.
std::filesystem::path window_program()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && ::access((self.parent_path() / "toriv").c_str(), X_OK) == 0)
        return self.parent_path() / "toriv";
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
    quit_on_termination_signals(app);

    const std::filesystem::path window = window_program();
    toriv::Companion companion(
        bus, toriv::default_season_folders(window.parent_path()), toriv::default_season_cache(), window,
        [] { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); });
    QTimer::singleShot(0, &companion, &toriv::Companion::replan);
    return app.exec();
}
