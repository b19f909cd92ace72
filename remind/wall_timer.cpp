/*
 * Wraps a CLOCK_REALTIME timerfd in a QSocketNotifier. arm sets an absolute deadline, and ready
 * turns each readable event into fired, or into clock_set when the kernel cancelled the timer
 * because the clock was set.
 */
#include "wall_timer.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <sys/timerfd.h>
#include <unistd.h>

namespace toriv {

WallTimer::WallTimer(QObject *parent) : QObject(parent)
{
    fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    // On failure fd_ stays -1 and no notifier is made, so arm and disarm do nothing and neither
    // signal is ever emitted.
    if (fd_ < 0) {
        std::fprintf(stderr, "toriv-remind: no wall-clock timer (timerfd_create: %s)\n", std::strerror(errno));
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &WallTimer::ready);
}

WallTimer::~WallTimer()
{
    // The notifier goes first, so it never watches a closed descriptor.
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

void WallTimer::arm(std::chrono::sys_seconds at)
{
    if (fd_ < 0)
        return;
    itimerspec when{};
    // 0 would disarm: an instant at or before the epoch fires at once all the same.
    when.it_value.tv_sec = std::max<std::int64_t>(1, at.time_since_epoch().count());
    if (::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) != 0)
        std::fprintf(stderr, "toriv-remind: cannot arm the timer: %s\n", std::strerror(errno));
}

void WallTimer::disarm()
{
    if (fd_ < 0)
        return;
    const itimerspec none{};
    ::timerfd_settime(fd_, 0, &none, nullptr);
}

void WallTimer::ready()
{
    std::uint64_t expirations = 0;
    const ssize_t got = ::read(fd_, &expirations, sizeof expirations);
    // A nonblocking read that finds nothing (EAGAIN) emits neither signal.
    if (got < 0 && errno == ECANCELED)
        emit clock_set();
    else if (got == static_cast<ssize_t>(sizeof expirations))
        emit fired();
}

} // namespace toriv
