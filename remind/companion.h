// The companion's one loop: whenever something that the plan depends on
// changes (the clock reached the next reminder or was set, the season
// folders, the settings or the autostart entry, the local zone), the
// seasons are read again (cheaply: the season library keeps what it read),
// due reminders and the week's changes are shown, and the one wall-clock
// timer is armed for the next instant. Nothing else runs in between.
//
// Subscribed feeds stay current behind the reminders: when one falls due
// (the record's next due time, the same rules as the open window's), the
// same wake-up runs toriv-fetch, which fetches every due feed, one at a time
// across processes; its new copy comes back through the season folders'
// watch, and a moved session is told and reminded of at its new time.
//
// What was shown is kept in $XDG_STATE_HOME/toriv/ (reminder_files.h):
// written only when a reminder reaches the notification server, so that a
// restart or the next login never repeats one and never misses one it could
// not show.
#pragma once

#include "remind/notifier.h"
#include "remind/wall_timer.h"
#include "reminderplan/reminder_plan.h"
#include "seasons/local_zone.h"
#include "desktop/file_watch.h"
#include "desktop/season_watch.h"

#include <QObject>
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace toriv {

class SeasonLibrary;

class Companion : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<std::chrono::sys_seconds()>;

    // folders: the season folders, as the window reads them; window: the
    // calendar program a click on a reminder starts.
    Companion(QDBusConnection bus, std::vector<std::filesystem::path> folders, std::filesystem::path cache,
              std::filesystem::path window, Clock now, QObject *parent = nullptr);
    ~Companion() override;

    // Plans now: shows what is due and arms the timer. Quits the application
    // when the reminders are off.
    void replan();

    // The instant the timer is armed for; none while nothing is to come.
    std::optional<std::chrono::sys_seconds> armed() const { return armed_; }

private slots:
    // The session bus went away (the session ended): nothing can be shown.
    void bus_gone();
    void watched_changed(const QString &path);

private:
    void shown(std::chrono::sys_seconds due);
    void open_window(const QString &token);
    void watch_settings();
    // A floating time moves with the zone, and is no news: the wake-up that
    // finds a new zone plans the week again and tells no change.
    enum class Changes : std::uint8_t { told, untold };
    void compare_week(std::span<const PlannedSession> sessions, const ReminderSettings &settings,
                      std::chrono::sys_seconds now, Changes changes_are);
    // Whether a state file was written; a failure is said once a file.
    bool written(const std::filesystem::path &file, const std::error_code &failed);

    std::unique_ptr<SeasonLibrary> library_;
    std::filesystem::path window_;
    Clock now_;
    WallTimer timer_;
    Notifier notifier_;
    SeasonWatch seasons_watch_;
    FileWatch settings_watch_;
    std::optional<std::chrono::sys_seconds> last_shown_; // as on disk
    std::optional<std::chrono::sys_seconds> attempted_;  // tried, shown or not
    std::vector<Snooze> snoozed_;
    std::optional<std::chrono::sys_seconds> armed_;
    // The week as last planned (and told), and as the file holds it.
    std::optional<WeekPlan> week_told_, week_on_disk_;
    std::set<std::filesystem::path> unwritable_;
    bool ending_ = false;
    bool zone_read_ = false; // once read, a new zone is news
    LocalZoneIdentity zone_planned_;
    QStringList settings_paths_; // of the settings and the autostart entry, watched or to be
    // The feeds: the next run of toriv-fetch, never sooner than a minute
    // after the last one (a record that cannot be written must not make a
    // loop).
    std::optional<std::chrono::sys_seconds> feeds_due(std::chrono::sys_seconds now) const;
    void run_fetch(std::chrono::sys_seconds now);
    bool fetching() const { return fetch_ && fetch_->state() != QProcess::NotRunning; }
    std::unique_ptr<QProcess> fetch_; // made when a feed first falls due
    std::optional<std::chrono::sys_seconds> fetched_;
};

} // namespace toriv
