#include "season_watch.h"

#include "seasons/season_library.h"
#include "desktop/path_text.h"

#include <QSet>

#include <algorithm>
#include <cstdio>
#include <sys/inotify.h>
#include <system_error>
#include <unistd.h>

namespace toriv {

namespace fs = std::filesystem;

SeasonWatch::Hearing SeasonWatch::available_hearing()
{
    const int probe = inotify_init1(IN_CLOEXEC);
    if (probe < 0)
        return Hearing::polled;
    close(probe);
    return Hearing::notified;
}

SeasonWatch::SeasonWatch(std::vector<fs::path> folders, std::function<void()> changed,
                         std::chrono::milliseconds quiet, QObject *parent, Hearing hearing,
                         std::chrono::milliseconds poll, Missing missing)
    : QObject(parent), folders_(std::move(folders)), changed_(std::move(changed)), missing_(missing)
{
    quiet_.setSingleShot(true);
    quiet_.setInterval(quiet);
    if (hearing == Hearing::polled) {
        std::fprintf(stderr,
                     "toriv: no file notifications to be had (the inotify instances are used up); the season "
                     "folders are looked at every %lld seconds\n",
                     static_cast<long long>(std::chrono::ceil<std::chrono::seconds>(poll).count()));
        connect(&quiet_, &QTimer::timeout, this, [this] {
            looked_ = look();
            if (changed_)
                changed_();
        });
        poll_.setInterval(poll);
        connect(&poll_, &QTimer::timeout, this, [this] {
            if (look() != looked_)
                quiet_.start();
        });
        looked_ = look();
        poll_.start();
        return;
    }
    connect(&quiet_, &QTimer::timeout, this, [this] {
        rewatch();
        if (changed_)
            changed_();
    });
    // A season file's own change always counts; a folder's only when it is
    // a season folder or the way to a missing one changed, since a parent
    // such as ~/.local/share changes for other programs' reasons too.
    connect(&watcher_, &FileWatch::fileChanged, this, [this] {
        rewatch();
        quiet_.start();
    });
    connect(&watcher_, &FileWatch::directoryChanged, this, &SeasonWatch::folder_changed);
    std::vector<FoundSeasonFile> listing;
    rewatch(&listing);
    start_listing_ = std::move(listing);
}

void SeasonWatch::folder_changed(const QString &path)
{
    const bool way_changed = rewatch();
    const bool season_folder = std::ranges::any_of(folders_, [&](const fs::path &f) { return from_path(f) == path; });
    if (season_folder || way_changed)
        quiet_.start();
}

std::map<QString, FileIdentity> SeasonWatch::look() const
{
    // A season file's whole identity, so that a file written in place
    // counts; a folder only for being there.
    std::map<QString, FileIdentity> seen;
    for (const fs::path &folder : folders_) {
        std::error_code error;
        if (fs::is_directory(folder, error))
            seen.emplace(from_path(folder), FileIdentity{});
    }
    for (const FoundSeasonFile &file : list_season_files(folders_))
        seen.emplace(from_path(file.path), file.identity.value_or(FileIdentity{}));
    return seen;
}

bool SeasonWatch::rewatch(std::vector<FoundSeasonFile> *listing)
{
    // What to watch, with the inode of each season file: a file replaced by
    // a rename keeps its path, but the watch stays on the old inode.
    std::map<QString, std::uint64_t> wanted;
    for (const fs::path &folder : folders_) {
        std::error_code error;
        if (fs::is_directory(folder, error)) {
            wanted.emplace(from_path(folder), 0);
            continue;
        }
        if (missing_ == Missing::left)
            continue;
        for (fs::path parent = folder.parent_path(); !parent.empty(); parent = parent.parent_path()) {
            if (fs::is_directory(parent, error)) {
                wanted.emplace(from_path(parent), 0);
                break;
            }
            if (parent == parent.root_path())
                break;
        }
    }

    std::vector<FoundSeasonFile> found = list_season_files(folders_);
    for (const FoundSeasonFile &file : found) {
        // A file the user cannot write (a package's) is replaced by a
        // rename, never written in place, and its folder's watch hears a
        // rename: only files that can be written in place are watched.
        if (file.identity && ::access(file.path.c_str(), W_OK) == 0)
            wanted.emplace(from_path(file.path), file.identity->inode);
    }
    if (listing)
        *listing = std::move(found);

    // The watch stops watching a file once it is removed or renamed away.
    const QStringList listed = watcher_.files() + watcher_.directories();
    const QSet<QString> watching(listed.begin(), listed.end());
    QStringList gone, added;
    for (const auto &[path, inode] : watched_) {
        const auto want = wanted.find(path);
        if (want == wanted.end() || want->second != inode) {
            if (watching.contains(path))
                gone << path;
        }
    }
    for (const auto &[path, inode] : wanted) {
        const auto had = watched_.find(path);
        if (had == watched_.end() || had->second != inode || !watching.contains(path))
            added << path;
    }
    const bool differs = wanted != watched_;
    if (!gone.isEmpty())
        watcher_.removePaths(gone);
    if (!added.isEmpty())
        watcher_.addPaths(added);
    watched_ = std::move(wanted);
    return differs;
}

} // namespace toriv
