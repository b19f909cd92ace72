// One wake-up at an instant of the wall clock, that survives a suspend and
// says when the clock was set.
//
// A timerfd on CLOCK_REALTIME armed with an absolute time: it fires at that
// wall-clock instant however long the machine slept before it, and, armed
// with TFD_TIMER_CANCEL_ON_SET, it is cancelled when the clock is set (by
// hand, by NTP stepping it, or on resume), which says that every plan made
// against the old clock must be made again. QTimer counts a monotonic clock
// that stops during suspend, and would wake late by the length of the
// sleep. Between wake-ups nothing ticks: the event loop sleeps on the fd.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <chrono>
#include <memory>

namespace toriv {

class WallTimer : public QObject {
    Q_OBJECT
public:
    explicit WallTimer(QObject *parent = nullptr);
    ~WallTimer() override;

    // Whether the timerfd could be made; without one nothing fires.
    bool ok() const { return fd_ >= 0; }

    // Fires at `at` (at once if it is past); replaces any earlier arming.
    void arm(std::chrono::sys_seconds at);
    void disarm();

signals:
    // The instant armed has come.
    void fired();
    // The wall clock was set: what was armed no longer holds.
    void clock_set();

private:
    void ready();

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace toriv
