/*
 * Drives toriv-fetch as a child process, one run at a time, from a queue of addresses ending in an
 * empty entry that stands for a run of the due feeds. The window's first paint starts the queue;
 * each finished run starts the next, and once the queue is empty a single-shot timer is set for
 * the next due feed, whose timeout queues another due run. A failed address run is turned into a
 * printed line and a Japanese message passed to the Refused callback; a successful one goes to
 * Subscribed.
 */
#include "feed_runner.h"

#include "feeds/feed_reasons.h"
#include "feeds/feed_record_file.h"
#include "feeds/feed_url.h"
#include "feeds/refresh_timing.h"
#include "files/calendar_program.h"
#include "seasons/problem_line.h"
#include "window/season_import.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>

#if !defined(TORIV_FETCH_INSTALLED) || !defined(TORIV_FETCH_FROM_BIN)
#error "TORIV_FETCH_INSTALLED and TORIV_FETCH_FROM_BIN name the installed toriv-fetch"
#endif

namespace toriv {

// A single problem wrapped as a SeasonImport, so a refused feed shows in the same box as a refused
// file.
void show_feed_problem(QWidget &window, const std::string &line, const QString &message)
{
    SeasonImport refused;
    refused.problems.push_back({line, message});
    show_import_problems(refused, &window);
}

QString fetch_program()
{
    // decodeName turns the path's local 8-bit bytes into a QString.
    return QFile::decodeName(calendar_program("toriv-fetch", TORIV_FETCH_FROM_BIN, TORIV_FETCH_INSTALLED).c_str());
}

FeedRunner::FeedRunner(QString program, std::vector<std::string> urls, std::filesystem::path record, Refused refused,
                       Subscribed subscribed, Clock now, QObject *parent)
    : QObject(parent),
      program_(std::move(program)),
      record_(std::move(record)),
      refused_(std::move(refused)),
      subscribed_(std::move(subscribed)),
      now_(std::move(now))
{
    queue_.assign(urls.begin(), urls.end());
    // The empty entry after the addresses is the run of every due feed, made once the given
    // addresses are done.
    queue_.emplace_back(); // then every due feed
    process_.setProgram(program_);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&process_, &QProcess::finished, this,
            [this](int status, QProcess::ExitStatus how) { finished(how == QProcess::NormalExit ? status : -1); });
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        std::fprintf(stderr, "toriv: %s cannot be started: the season feeds are not fetched\n", qPrintable(program_));
        std::fflush(stderr);
        // With the queue emptied, finished() and the timer are the only ways on; no further run is
        // queued here.
        queue_.clear();
    });
    due_.setSingleShot(true);
    connect(&due_, &QTimer::timeout, this, [this] {
        // A timeout with the queue empty queues a due run; with entries left, it just resumes
        // them.
        if (queue_.empty())
            queue_.emplace_back();
        run_next();
    });
}

FeedRunner::~FeedRunner()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    // Disconnected first so that the kill does not call finished() on an object being destroyed.
    process_.disconnect(this);
    process_.kill();
    // Waits at most a second, so closing the window is never held up longer.
    process_.waitForFinished(1000);
}

bool FeedRunner::has_work() const
{
    // The queue always holds the trailing due run, so more than one entry means addresses were
    // given; otherwise work exists only if the record lists feeds.
    return queue_.size() > 1 || !read_feed_record(record_).empty();
}

void FeedRunner::start_after_first_paint(QWidget *window)
{
    window_ = window;
    window->installEventFilter(this);
}

bool FeedRunner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_ && event->type() == QEvent::Paint) {
        // Removed at the first paint, so only one run is ever started this way.
        window_->removeEventFilter(this);
        // After this paint has reached the screen.
        QMetaObject::invokeMethod(this, &FeedRunner::run_next, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void FeedRunner::run_next()
{
    // Only one toriv-fetch at a time: a call while one runs or with nothing queued does nothing.
    if (process_.state() != QProcess::NotRunning || queue_.empty())
        return;
    running_ = queue_.front();
    queue_.pop_front();
    // An address run is "toriv-fetch -", the address on stdin; a due run takes no arguments.
    process_.setArguments(running_.empty() ? QStringList() : QStringList{QStringLiteral("-")});
    process_.start();
    if (!running_.empty())
        process_.write(QByteArray::fromStdString(running_ + "\n"));
    // Closing stdin tells toriv-fetch that no more input follows, also for a due run that was sent
    // nothing.
    process_.closeWriteChannel();
}

void FeedRunner::finished(int status)
{
    // Whatever toriv-fetch printed on stderr is forwarded first, whichever kind of run it was.
    const QByteArray err = process_.readAllStandardError();
    if (!err.isEmpty()) {
        std::fwrite(err.constData(), 1, static_cast<std::size_t>(err.size()), stderr);
        std::fflush(stderr);
    }
    // Due runs report nothing to the window; only an address run is reported.
    if (!running_.empty()) {
        if (status == 0) {
            subscribed_(running_);
        } else {
            // The reason is toriv-fetch's last line on stdout, a code; the
            // line on stderr is passed on as it stands.
            const QList<QByteArray> said = process_.readAllStandardOutput().trimmed().split('\n');
            FeedOutcome outcome = FeedOutcome::not_subscribed;
            FeedReason reason;
            const bool known = read_feed_reason_line(said.last().toStdString(), outcome, reason);
            const FeedAddress address = feed_address(running_);
            // A fetched address is shown as feed_address() gives it; any other kind as it was
            // typed.
            const std::string url = address.kind == FeedAddress::Kind::fetched ? address.url : running_;
            const QString text = outcome == FeedOutcome::not_subscribed
                                     ? QStringLiteral("%1 を購読できませんでした: %2")
                                     : QStringLiteral("%1 を更新できませんでした (前回の内容を表示します): %2");
            // A known code gives its Japanese reason; otherwise a crash (-1) and a non-zero exit
            // get different general texts.
            const QString why = known        ? QString::fromStdString(japanese_feed_reason(reason))
                                : status < 0 ? QStringLiteral("取得が途中で終わりました")
                                             : QStringLiteral("取得できませんでした");
            // Without stderr output, a line is made up naming the address; otherwise toriv-fetch's
            // last stderr line is used.
            const std::string line = err.trimmed().isEmpty()
                                         ? "toriv-fetch: " + escape_controls(shown_url(url)) + ": ended early"
                                         : err.trimmed().split('\n').last().toStdString();
            refused_(line, text.arg(QString::fromStdString(escape_controls(shown_url(url))), why));
        }
    }
    // Cleared so the next run, or a due run with no address, starts from empty.
    running_.clear();
    if (!queue_.empty())
        run_next();
    else
        schedule_due();
}

void FeedRunner::schedule_due()
{
    const std::optional<std::chrono::seconds> wait = wait_until_due(read_feed_record(record_), now_());
    // No wait means nothing is due, so no timer is set and no more runs happen until something
    // else queues one.
    if (wait)
        due_.start(std::chrono::duration_cast<std::chrono::milliseconds>(*wait));
}

} // namespace toriv
