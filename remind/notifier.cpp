/*
 * Sends notifications through the desktop's notification service and routes the service's answers
 * back through Handlers. notify builds one Notify call and waits for the reply asynchronously.
 * Only when the server returns an id does remind record that id against the session and report the
 * due instant through shown, so a failed call leaves nothing recorded. The service's signals then
 * arrive on the slots, keyed by that id: ActivationToken stores a token, ActionInvoked looks up
 * tokens_ and reminders_ to call open or snooze, and NotificationClosed drops both entries.
 */
#include "notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <cstdio>

namespace toriv {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

Notifier::Notifier(QDBusConnection bus, Handlers handlers, QObject *parent)
    : QObject(parent), bus_(std::move(bus)), handlers_(std::move(handlers))
{ }

void Notifier::listen()
{
    // The server's signals matter only for a notification of ours, so the
    // match rules (and Qt's watch of the server's name, with its pages) wait
    // for the first: sent before it, on the same connection, they are in
    // place before the server can answer it.
    if (listening_)
        return;
    listening_ = true;
    bus_.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(action_invoked(uint, QString)));
    bus_.connect(service, path, interface, QStringLiteral("ActivationToken"), this,
                 SLOT(activation_token(uint, QString)));
    bus_.connect(service, path, interface, QStringLiteral("NotificationClosed"), this, SLOT(closed(uint, uint)));
}

void Notifier::notify(const NotificationText &text, const QString &category, bool snoozable,
                      std::function<void(uint id)> done)
{
    listen();
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // Actions are key, label pairs. "default" is the key a server invokes when the notification
    // itself is clicked, so that label may never be shown.
    QStringList actions{QStringLiteral("default"), QStringLiteral("カレンダーを開く")};
    if (snoozable)
        actions << QStringLiteral("snooze") << QStringLiteral("5分後");
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("toriv"));
    // The specification types urgency as a byte, and 1 is normal.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    hints.insert(QStringLiteral("category"), category);
    // The arguments follow Notify's signature: application name, replaces id 0 (a new
    // notification, not a replacement), icon, summary, markup-escaped body, actions, hints, and an
    // expiry of -1, which leaves the timeout to the server.
    call << QStringLiteral("toriv") << uint(0) << QStringLiteral("toriv") << QString::fromStdString(text.summary)
         << QString::fromStdString(markup_escaped(text.body)) << actions << hints << int(-1);
    // The watcher is parented to this and deletes itself once answered, so an unanswered call is
    // freed along with the Notifier.
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, done = std::move(done)](auto *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            if (reply.error().type() == QDBusError::ServiceUnknown)
                std::fputs("toriv-remind: no notification service on the session bus "
                           "(org.freedesktop.Notifications): a reminder was not shown; the next one tries again\n",
                           stderr);
            else
                std::fprintf(stderr, "toriv-remind: a reminder was not shown: %s (%s); the next one tries again\n",
                             qPrintable(reply.error().message()), qPrintable(reply.error().name()));
            // done is not called on failure, so remind never records an id or calls shown. The
            // reminder counts as not shown, and the next reminder tries again.
            return;
        }
        done(reply.value());
    });
}

void Notifier::remind(const NotificationText &text, const Reminder &reminder, bool snoozable)
{
    notify(text, QStringLiteral("x-toriv.session"), snoozable, [this, reminder](uint id) {
        // The session is kept by id so that a later snooze action can name it. The entry lives
        // until the server reports the notification closed.
        reminders_[id] = reminder.session;
        handlers_.shown(reminder.due);
    });
}

void Notifier::tell_changes(const NotificationText &text)
{
    // A change notice has no snooze button and nothing to look up later, so its id is dropped.
    notify(text, QStringLiteral("x-toriv.schedule"), false, [](uint) {});
}

void Notifier::activation_token(uint id, const QString &token)
{
    // The token is kept until the matching ActionInvoked or NotificationClosed. open is given this
    // token, or an empty string if the server sent none.
    tokens_[id] = token;
}

void Notifier::action_invoked(uint id, const QString &key)
{
    if (key == QLatin1String("default")) {
        const auto token = tokens_.find(id);
        handlers_.open(token == tokens_.end() ? QString() : token->second);
    } else if (key == QLatin1String("snooze")) {
        if (const auto reminder = reminders_.find(id); reminder != reminders_.end())
            handlers_.snooze(reminder->second);
    }
    // A token serves one action only. The reminders_ entry stays until the close signal.
    tokens_.erase(id);
}

void Notifier::closed(uint id, uint)
{
    // A server sends ActionInvoked before it closes the notification.
    reminders_.erase(id);
    tokens_.erase(id);
}

} // namespace toriv
