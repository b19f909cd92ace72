#include "termination_signals.h"

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace toriv {

namespace {

// The signal handler writes a byte to the write end, and the event loop
// watches the read end. The write end never blocks: a byte already waiting
// wakes the loop, and a handler stuck on a full socket would hang the
// program. Nor does the read end, for a second listener woken by the same
// byte.
int signal_read_end = -1;
int signal_write_end = -1;

extern "C" void wake_event_loop(int signal_number)
{
    const int saved_errno = errno;
    const char byte = static_cast<char>(signal_number);
    [[maybe_unused]] const ssize_t written = ::write(signal_write_end, &byte, 1);
    errno = saved_errno;
}

} // namespace

void on_termination_signals(QObject &context, std::function<void()> act, InheritedIgnore ignored)
{
    if (signal_read_end < 0) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return;
        signal_read_end = ends[0];
        signal_write_end = ends[1];
        for (const int end : ends)
            ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    auto *notifier = new QSocketNotifier(signal_read_end, QSocketNotifier::Read, &context);
    QObject::connect(notifier, &QSocketNotifier::activated, &context, [act = std::move(act)] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(signal_read_end, &byte, 1);
        act();
    });
    for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction action = {};
        if (::sigaction(signal_number, nullptr, &action) != 0 ||
            (action.sa_handler == SIG_IGN && ignored == InheritedIgnore::kept))
            continue;
        action = {};
        action.sa_handler = wake_event_loop;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signal_number, &action, nullptr);
    }
}

} // namespace toriv
