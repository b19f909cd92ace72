#include "companion.h"

#include "feeds/feed_record_file.h"
#include "feeds/refresh_timing.h"
#include "files/calendar_program.h"
#include "reminderplan/reminder_files.h"
#include "seasons/local_zone.h"
#include "seasons/season_library.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <system_error>

namespace toriv {

using namespace std::chrono;

namespace {

void complain(const std::string &line)
{
    std::fprintf(stderr, "toriv-remind: %s\n", line.c_str());
}

// What is wrong with a file read at every wake-up (a FIFO where the settings
// belong) is said once, not at each.
void complain_once(const std::string &line)
{
    static std::set<std::string> said;
    if (said.insert(line).second)
        complain(line);
}

std::optional<sys_seconds> later(std::optional<sys_seconds> a, std::optional<sys_seconds> b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return std::max(*a, *b);
}

} // namespace

Companion::Companion(QDBusConnection bus, std::vector<std::filesystem::path> folders, std::filesystem::path cache,
                     std::filesystem::path window, Clock now, QObject *parent)
    : QObject(parent),
      library_(std::make_unique<SeasonLibrary>(
          folders, std::move(cache), [](const std::string &line) { std::fprintf(stderr, "%s\n", line.c_str()); })),
      window_(std::move(window)),
      now_(std::move(now)),
      notifier_(bus, {[this](sys_seconds due) { shown(due); },
                      [this](const PlannedSession &session) {
                          // Once its session starts, there is nothing to put off.
                          if (const sys_seconds now = now_(); snooze_offered(session, now)) {
                              snoozed_.push_back({snoozed_until(session, now), session});
                              replan();
                          }
                      },
                      [this](const QString &token) { open_window(token); }}),
      seasons_watch_(
          folders, [this] { replan(); }, SeasonWatch::quiet_period, nullptr, SeasonWatch::available_hearing(),
          SeasonWatch::poll_period, SeasonWatch::Missing::left)
{
    const std::filesystem::path reminded = reminded_file();
    if (const auto text = reminded.empty() ? std::nullopt : read_small_file(reminded, complain_once)) {
        last_shown_ = parse_reminded(*text);
        if (!last_shown_) {
            // Nothing shown before now is shown again: no repeats, no spoilers.
            last_shown_ = now_();
            complain(reminded.string() + ": damaged, taken as now and written again");
            if (const std::error_code failed = write_small_file(reminded, format_reminded(*last_shown_)))
                complain(cannot_write_line(reminded, failed));
        }
    }
    // libdbus tells of a lost connection with this local signal.
    bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this, SLOT(bus_gone()));
    connect(&timer_, &WallTimer::fired, this, &Companion::replan);
    connect(&timer_, &WallTimer::clock_set, this, &Companion::replan);
    connect(&settings_watch_, &FileWatch::directoryChanged, this, &Companion::watched_changed);
    connect(&settings_watch_, &FileWatch::fileChanged, this, &Companion::watched_changed);
    watch_settings();
}

Companion::~Companion()
{
    if (fetching()) {
        fetch_->disconnect(this);
        fetch_->terminate();
        fetch_->waitForFinished(1000);
    }
}

std::optional<sys_seconds> Companion::feeds_due(sys_seconds) const
{
    const std::filesystem::path record = feed_record_file();
    if (record.empty())
        return std::nullopt;
    return next_fetch(read_feed_record(record), fetched_);
}

void Companion::run_fetch(sys_seconds now)
{
    if (fetching())
        return;
    if (!fetch_) {
        // Made when a feed first falls due: a companion with no feeds never
        // has Qt's process code resident.
        fetch_ = std::make_unique<QProcess>();
        fetch_->setProgram(
            QFile::decodeName(calendar_program("toriv-fetch", "toriv-fetch", TORIV_FETCH_INSTALLED).c_str()));
        fetch_->setStandardInputFile(QProcess::nullDevice());
        fetch_->setStandardOutputFile(QProcess::nullDevice());
        fetch_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(fetch_.get(), &QProcess::finished, this, &Companion::replan);
        connect(fetch_.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                complain("cannot start " + fetch_->program().toStdString() + ": the feeds are not fetched");
        });
    }
    fetched_ = now;
    fetch_->start();
}

void Companion::watch_settings()
{
    // The settings file, the autostart entry's folder (off removes the
    // entry), and the file the zone is read from (/etc/localtime, or the
    // one TZ names) with its folder, where a new zone replaces it.
    QStringList paths;
    settings_paths_.clear();
    for (const std::filesystem::path &file : {reminder_settings_file(), autostart_entry_file()}) {
        if (file.empty())
            continue;
        settings_paths_ << QFile::decodeName(file.parent_path().c_str()) << QFile::decodeName(file.c_str());
    }
    paths << settings_paths_;
    const char *tz = std::getenv("TZ");
    if (const std::filesystem::path zone = local_zone_file(tz ? std::optional<std::string>(tz) : std::nullopt);
        !zone.empty() && zone.is_absolute())
        paths << QFile::decodeName(zone.parent_path().c_str()) << QFile::decodeName(zone.c_str());
    const QStringList watched = settings_watch_.files() + settings_watch_.directories();
    for (const QString &path : paths) {
        if (!watched.contains(path) && QFile::exists(path))
            settings_watch_.addPath(path);
    }
}

void Companion::watched_changed(const QString &path)
{
    watch_settings();
    // The zone's folder changes for other reasons too (/etc, a folder of
    // the user's): only a new zone wakes the plan.
    if (settings_paths_.contains(path) || local_zone_identity() != zone_planned_)
        replan();
}

void Companion::replan()
{
    if (ending_)
        return;
    const sys_seconds now = now_();
    // A line of the settings not understood is said once, not at every wake-up.
    const ReminderSettings settings = read_reminder_settings(complain_once);
    if (!settings.on) {
        ending_ = true;
        timer_.disarm();
        armed_.reset();
        complain("the reminders are off: ending");
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    // A new zone moves the sessions' local days, and with them which file
    // shows what, and places floating times anew: the seasons are made again
    // at every wake-up, from the files the library keeps, after it.
    const bool zone_moved = follow_local_zone() && zone_read_;
    zone_read_ = true;
    zone_planned_ = local_zone_identity();
    // Only the years from a week back are placed: the week's plan and
    // what is still to come.
    const std::vector<PlannedSession> sessions =
        planned_sessions(library_->load_years().from(floor<days>(now) - days{8}));
    const LocalOffset offset = process_zone_offset;
    compare_week(sessions, settings, now, zone_moved ? Changes::untold : Changes::told);

    std::optional<sys_seconds> next;
    for (const Reminder &reminder :
         plan_reminders(sessions, settings, now, later(last_shown_, attempted_), snoozed_)) {
        if (reminder.at > now) {
            next = reminder.at;
            break;
        }
        if (!reminder.snoozed)
            attempted_ = later(attempted_, reminder.due);
        notifier_.remind(reminder_text(reminder.session, now, offset), reminder,
                         snooze_offered(reminder.session, now));
    }
    // Shown now, or dropped: its session gone, or started while nothing ran.
    std::erase_if(snoozed_, [&](const Snooze &snooze) {
        return snooze.until <= now || std::ranges::find(sessions, snooze.session) == sessions.end();
    });

    if (!fetching()) {
        if (const auto feeds = feeds_due(now)) {
            if (*feeds <= now)
                run_fetch(now);
            else
                next = next ? std::min(*next, *feeds) : *feeds;
        }
    }

    armed_ = next;
    if (next)
        timer_.arm(*next);
    else
        timer_.disarm();
}

void Companion::compare_week(std::span<const PlannedSession> sessions, const ReminderSettings &settings,
                             sys_seconds now, Changes changes_are)
{
    const std::filesystem::path file = week_plan_file();
    if (file.empty())
        return;
    // What was told this run, whatever the disk took; else what the last run
    // left.
    std::optional<WeekPlan> before = week_told_;
    if (!before) {
        if (const auto text = read_small_file(file, complain_once)) {
            before = parse_week_plan(*text);
            if (!before)
                complain(file.string() + ": damaged, written again; changes to the coming week since are not told");
        }
        week_on_disk_ = before;
    }
    if (before && changes_are == Changes::told) {
        const std::vector<ScheduleChange> changes = schedule_changes(*before, sessions, settings, now);
        if (!changes.empty())
            notifier_.tell_changes(change_text(changes, process_zone_offset));
    }
    WeekPlan plan = week_plan(sessions, now);
    week_told_ = plan;
    if (week_on_disk_ && week_on_disk_->sessions == plan.sessions && now - week_on_disk_->made < days{1})
        return;
    if (written(file, write_small_file(file, format_week_plan(plan))))
        week_on_disk_ = std::move(plan);
}

bool Companion::written(const std::filesystem::path &file, const std::error_code &failed)
{
    // Said once, however often it fails after: the next success says nothing either.
    if (!failed) {
        unwritable_.erase(file);
        return true;
    }
    if (unwritable_.insert(file).second)
        complain(cannot_write_line(file, failed) + " (said once; what was shown and told is kept while this runs)");
    return false;
}

void Companion::shown(sys_seconds due)
{
    if (last_shown_ && *last_shown_ >= due)
        return;
    last_shown_ = due;
    if (const std::filesystem::path file = reminded_file(); !file.empty())
        written(file, write_small_file(file, format_reminded(due)));
}

void Companion::bus_gone()
{
    if (ending_)
        return;
    ending_ = true;
    timer_.disarm();
    armed_.reset();
    complain("the session bus has gone (the session ended): ending");
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void Companion::open_window(const QString &token)
{
    QProcess window;
    window.setProgram(QFile::decodeName(window_.c_str()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!token.isEmpty()) {
        // Wayland's activation, and X11's startup notification.
        environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), token);
        environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), token);
    }
    window.setProcessEnvironment(environment);
    window.setStandardInputFile(QProcess::nullDevice());
    window.setStandardOutputFile(QProcess::nullDevice());
    if (!window.startDetached())
        complain("cannot start " + window_.string() + ": " + window.errorString().toStdString());
}

} // namespace toriv
