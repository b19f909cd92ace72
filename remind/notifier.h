// The desktop's notification service (org.freedesktop.Notifications) over
// the session bus, through Qt DBus: a reminder with a click that opens the
// calendar and a 「5分後」 button, and the notice of a changed schedule.
//
// Every reminder goes out with icon "toriv", the hints desktop-entry=toriv,
// urgency normal and category x-toriv.session (x-toriv.schedule for a
// change); the server's answer comes back later, so `shown` tells which
// reminders reached it. Without a service on the bus (none installed, or
// none started yet) the call fails: one line says so, and the next reminder
// tries again.
#pragma once

#include "reminderplan/reminder_plan.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>

namespace toriv {

class Notifier : public QObject {
    Q_OBJECT
public:
    // shown: a reminder reached the server (the instant it fell due).
    // snooze: its 「5分後」 button was pressed. open: a click asks for the
    // window, with the activation token the server gave (may be empty).
    struct Handlers {
        std::function<void(std::chrono::sys_seconds due)> shown;
        std::function<void(const PlannedSession &)> snooze;
        std::function<void(const QString &token)> open;
    };
    Notifier(QDBusConnection bus, Handlers handlers, QObject *parent = nullptr);

    // snoozable: with the 「5分後」 button.
    void remind(const NotificationText &text, const Reminder &reminder, bool snoozable);
    void tell_changes(const NotificationText &text);

private slots:
    void action_invoked(uint id, const QString &key);
    void activation_token(uint id, const QString &token);
    void closed(uint id, uint reason);

private:
    void listen();
    void notify(const NotificationText &text, const QString &category, bool snoozable,
                std::function<void(uint id)> done);

    QDBusConnection bus_;
    Handlers handlers_;
    std::map<uint, PlannedSession> reminders_; // by notification id, while on screen
    std::map<uint, QString> tokens_;
    bool listening_ = false; // to the server's signals, from the first notification on
};

} // namespace toriv
