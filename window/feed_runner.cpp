#include "feed_runner.h"

#include "feeds/feed_record_file.h"
#include "feeds/feed_url.h"
#include "window/season_import.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>

#ifndef TORIV_FETCH_INSTALLED
#error "TORIV_FETCH_INSTALLED names the installed toriv-fetch"
#endif

namespace toriv {

namespace {

// A due time in the past or a clock that jumped still waits a little; a
// window left open for days looks again at least daily.
constexpr std::chrono::seconds shortest_wait{60};
constexpr std::chrono::seconds longest_wait = std::chrono::hours(24);

} // namespace

void show_feed_problem(QWidget &window, const std::string &line, const QString &message)
{
    SeasonImport refused;
    refused.problems.push_back({line, message});
    show_import_problems(refused, &window);
}

QString fetch_program()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/toriv-fetch");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStringLiteral(TORIV_FETCH_INSTALLED);
}

FeedRunner::FeedRunner(QString program, std::vector<std::string> urls, std::filesystem::path record, Refused refused,
                       Subscribed subscribed, QObject *parent)
    : QObject(parent),
      program_(std::move(program)),
      record_(std::move(record)),
      refused_(std::move(refused)),
      subscribed_(std::move(subscribed))
{
    queue_.assign(urls.begin(), urls.end());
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
        queue_.clear();
    });
    due_.setSingleShot(true);
    connect(&due_, &QTimer::timeout, this, [this] {
        if (queue_.empty())
            queue_.emplace_back();
        run_next();
    });
}

FeedRunner::~FeedRunner()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.disconnect(this);
    process_.kill();
    process_.waitForFinished(1000);
}

bool FeedRunner::has_work() const
{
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
        window_->removeEventFilter(this);
        // After this paint has reached the screen.
        QMetaObject::invokeMethod(this, &FeedRunner::run_next, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void FeedRunner::run_next()
{
    if (process_.state() != QProcess::NotRunning || queue_.empty())
        return;
    running_ = queue_.front();
    queue_.pop_front();
    process_.setArguments(running_.empty() ? QStringList() : QStringList{QString::fromStdString(running_)});
    process_.start();
}

void FeedRunner::finished(int status)
{
    const QByteArray err = process_.readAllStandardError();
    if (!err.isEmpty()) {
        std::fwrite(err.constData(), 1, static_cast<std::size_t>(err.size()), stderr);
        std::fflush(stderr);
    }
    if (!running_.empty()) {
        if (status == 0) {
            subscribed_(running_);
        } else {
            // "toriv-fetch: <address>: not subscribed: <reason>", or for a
            // feed subscribed before "...: kept the stored copy: <reason>".
            const std::string line = err.trimmed().toStdString();
            const std::size_t start = std::string_view("toriv-fetch: ").size();
            QString text = QStringLiteral("%1 を購読できませんでした: %2");
            std::string_view marker = ": not subscribed: ";
            std::size_t at = line.find(marker);
            if (at == std::string::npos) {
                marker = ": kept the stored copy: ";
                at = line.find(marker);
                text = QStringLiteral("%1 を更新できませんでした (前回の内容を表示します): %2");
            }
            const bool known = at != std::string::npos && at > start && line.starts_with("toriv-fetch: ");
            const QString shown = known ? QString::fromStdString(line.substr(start, at - start))
                                        : QString::fromStdString(shown_url(running_));
            // toriv-fetch gives the reason in Japanese alone on stdout.
            const QString said =
                QString::fromUtf8(process_.readAllStandardOutput()).trimmed().section(QLatin1Char('\n'), -1);
            const QString why = known && !said.isEmpty() ? said : QStringLiteral("取得できませんでした");
            refused_(line, text.arg(shown, why));
        }
    }
    running_.clear();
    if (!queue_.empty())
        run_next();
    else
        schedule_due();
}

void FeedRunner::schedule_due()
{
    const std::vector<Subscription> feeds = read_feed_record(record_);
    if (feeds.empty())
        return;
    const auto next = std::ranges::min(feeds, {}, &Subscription::next_due).next_due;
    const auto now = std::chrono::system_clock::now();
    auto wait = std::chrono::duration_cast<std::chrono::seconds>(next - now);
    wait = std::clamp(wait, shortest_wait, longest_wait);
    due_.start(std::chrono::duration_cast<std::chrono::milliseconds>(wait));
}

} // namespace toriv
