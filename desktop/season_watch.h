// Keeps an open window current with its season folders: a season file
// added, replaced (by a rename or by writing in place) or removed there
// reloads the seasons, once the folders have been quiet for a moment.
//
// The folder watch (file_watch.h) tells of files made, renamed and
// deleted, but not of a file written in place, and cannot watch a folder
// that does not exist. So each existing folder is watched, each season file
// in it too, and for a missing folder its nearest existing parent, until the
// folder appears. A season file the user cannot write (the package's, in a
// system folder) is only ever replaced by a rename, which its folder's watch
// hears: it is not watched itself, so the shipped seasons cost one watch,
// not one each. A download or an import writes several times in a row; the
// reload waits for quiet_period without a change, so that such a burst
// gives one.
//
// Where the user has no inotify instance left (other programs used up the
// limit), Qt's watch would look at every path once a second, waking the
// window all the time. The watch then looks at the folders itself, no more
// often than every poll_period, and says so once on stderr.
//
// Nothing here looks at the clock: the window still does not move by itself
// when the date changes.
#pragma once

#include "seasons/season_library.h"
#include "desktop/file_watch.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace toriv {

class SeasonWatch : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds quiet_period{300};
    static constexpr std::chrono::milliseconds poll_period{30'000};

    // How changes are heard: from the system's file notifications where it
    // has an instance to give, else (or when asked, in tests) by looking.
    enum class Hearing { notified, polled };
    static Hearing available_hearing();

    // changed runs after each quiet burst of changes, e.g. the window's
    // reload_seasons(); quiet is the time without a change that ends a
    // burst.
    // A folder not there: its nearest parent watched until it appears (the
    // window, which shows a season folder made while it is open), or left
    // alone (the companion, which makes the user's folder as it starts and
    // must not wake for what other programs write in ~/.local/share).
    enum class Missing { parent_watched, left };

    SeasonWatch(std::vector<std::filesystem::path> folders, std::function<void()> changed,
                std::chrono::milliseconds quiet = quiet_period, QObject *parent = nullptr,
                Hearing hearing = available_hearing(), std::chrono::milliseconds poll = poll_period,
                Missing missing = Missing::parent_watched);

    // Whether a change was seen and its reload is still to come.
    bool pending() const { return quiet_.isActive(); }

    // The season files the watch found as it started, once: the first load
    // of the same folders takes them rather than list the folders again.
    std::optional<std::vector<FoundSeasonFile>> take_start_listing() { return std::exchange(start_listing_, {}); }

private:
    // Watches what the folders hold now; true when that differs from before.
    // listing, when given, gets the season files found.
    bool rewatch(std::vector<FoundSeasonFile> *listing = nullptr);
    void folder_changed(const QString &path);
    // What a look at the folders sees, to compare with the last look.
    std::map<QString, FileIdentity> look() const;

    std::vector<std::filesystem::path> folders_;
    std::function<void()> changed_;
    Missing missing_;
    FileWatch watcher_;
    std::map<QString, std::uint64_t> watched_; // by path: a season file's inode, 0 for a folder
    QTimer quiet_;
    QTimer poll_;                            // only when polled
    std::map<QString, FileIdentity> looked_; // the last look, when polled
    std::optional<std::vector<FoundSeasonFile>> start_listing_;
};

} // namespace toriv
