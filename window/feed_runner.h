// Runs toriv-fetch for the window, which never loads the network itself.
//
// Nothing starts before the window's first paint: then the addresses given
// on the command line are subscribed one after another, and every feed that
// is due is fetched; while the window is open, the fetch runs again when
// the next feed falls due. Each run is a child process the window never
// waits for; what it stores reaches the window through the season folder's
// watch, as any file does. An address goes to toriv-fetch on its standard
// input, never on its command line, where every user could read it. A
// subscription asked for on the command line that is refused or cannot be
// fetched is reported to refused() with the line toriv-fetch printed and
// its reason in Japanese, made here from the reason's code toriv-fetch
// gives on stdout (read_feed_reason_line()); a later refresh reports
// nothing to the window (toriv-fetch prints its line on stderr).
//
// Example: "toriv webcal://example.org/f1.ics" paints the window, then runs
// "toriv-fetch -" with the address on its stdin, then "toriv-fetch".
#pragma once

#include "feeds/refresh_timing.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace toriv {

// toriv-fetch beside the program (a build tree), else the installed one.
QString fetch_program();

class FeedRunner : public QObject {
public:
    // The Japanese line of a refused first subscription:
    // "https://example.org/f1.ics を購読できませんでした: 接続できませんでした".
    using Refused = std::function<void(const std::string &line, const QString &message)>;
    using Subscribed = std::function<void(const std::string &url)>;

    // now: the clock that says when the next feed is due.
    FeedRunner(QString program, std::vector<std::string> urls, std::filesystem::path record, Refused refused,
               Subscribed subscribed, Clock now, QObject *parent = nullptr);
    // Ends a run still going: toriv-fetch stores whole files only, so a
    // fetch cut short leaves the copy as it was.
    ~FeedRunner() override;

    // Starts the first run just after the window's first paint.
    void start_after_first_paint(QWidget *window);

    // Whether anything is to be run at all: addresses were given, or there
    // are subscriptions.
    bool has_work() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run_next();
    void finished(int status);
    void schedule_due();

    QString program_;
    std::filesystem::path record_;
    Refused refused_;
    Subscribed subscribed_;
    Clock now_;
    std::deque<std::string> queue_; // addresses; an empty one is a run of the due feeds
    std::string running_;
    QProcess process_;
    QTimer due_;
    QWidget *window_ = nullptr;
};

// The message box of a refused subscription, as for a refused file, until
// the user closes it; it belongs to the window, so a termination signal
// that closes the window ends the program all the same.
void show_feed_problem(QWidget &window, const std::string &line, const QString &message);

} // namespace toriv
