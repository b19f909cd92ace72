/*
 * Watches paths through one inotify descriptor read by a socket notifier, or through
 * QFileSystemWatcher when no descriptor could be had; each public method then just forwards to
 * that fallback. addPaths stats each path, gives it the folder or file mask, and records its watch
 * descriptor and kind in watched_ and in files_ or directories_. read_events drains the
 * descriptor, merges the masks of each watch descriptor, and emits one signal for each path still
 * on that watch, dropping a path that was removed or renamed away before its signal.
 */
#include "file_watch.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toriv {

namespace {

// What Qt's watch asks of the system for each.
constexpr std::uint32_t folder_events = IN_ATTRIB | IN_MOVE | IN_CREATE | IN_DELETE | IN_DELETE_SELF;
constexpr std::uint32_t file_events = IN_ATTRIB | IN_MODIFY | IN_MOVE | IN_MOVE_SELF | IN_DELETE_SELF;
// After these the path is no longer the one watched.
constexpr std::uint32_t gone_events = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

} // namespace

FileWatch::FileWatch(QObject *parent) : QObject(parent)
{
    // Non-blocking so that read_events' read loop ends once the queue is empty rather than waiting
    // for the next event.
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        // The choice is made once: fd_ stays negative, so no method touches inotify and the
        // destructor closes nothing.
        fallback_ = std::make_unique<QFileSystemWatcher>();
        connect(fallback_.get(), &QFileSystemWatcher::fileChanged, this, &FileWatch::fileChanged);
        connect(fallback_.get(), &QFileSystemWatcher::directoryChanged, this, &FileWatch::directoryChanged);
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &FileWatch::read_events);
}

FileWatch::~FileWatch()
{
    // The notifier goes before the descriptor it watches is closed.
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

QStringList FileWatch::addPaths(const QStringList &paths)
{
    if (fallback_)
        return fallback_->addPaths(paths);
    QStringList unwatched;
    for (const QString &path : paths) {
        const QByteArray name = QFile::encodeName(path);
        struct stat status { };
        // An empty path, one already watched, or one that cannot be stat'ed (such as a path that
        // does not exist) is returned unwatched, as Qt's watch does.
        if (path.isEmpty() || watched_.contains(path) || ::stat(name.constData(), &status) != 0) {
            unwatched << path;
            continue;
        }
        const bool folder = S_ISDIR(status.st_mode);
        // The mask is chosen by what the path is now; a folder replaced later by a file keeps the
        // folder mask until it is watched anew.
        const int wd = ::inotify_add_watch(fd_, name.constData(), folder ? folder_events : file_events);
        if (wd < 0) {
            unwatched << path;
            continue;
        }
        watched_.emplace(path, Watched{wd, folder});
        (folder ? directories_ : files_) << path;
    }
    return unwatched;
}

QStringList FileWatch::removePaths(const QStringList &paths)
{
    if (fallback_)
        return fallback_->removePaths(paths);
    QStringList unwatched;
    for (const QString &path : paths) {
        const auto watched = watched_.find(path);
        if (watched == watched_.end()) {
            unwatched << path;
            continue;
        }
        // Copied out because erase invalidates the iterator and the descriptor is still needed for
        // the check below.
        const Watched was = watched->second;
        watched_.erase(watched);
        (was.folder ? directories_ : files_).removeAll(path);
        // The system gives two paths to one file the same watch.
        if (std::ranges::none_of(watched_, [&](const auto &other) { return other.second.wd == was.wd; }))
            ::inotify_rm_watch(fd_, was.wd);
    }
    return unwatched;
}

QStringList FileWatch::files() const
{
    return fallback_ ? fallback_->files() : files_;
}

QStringList FileWatch::directories() const
{
    return fallback_ ? fallback_->directories() : directories_;
}

void FileWatch::read_events()
{
    // Each watch's events from one read, taken together: one signal a path.
    std::vector<std::pair<int, std::uint32_t>> events;
    // Each record is a header followed by len name bytes, so records have different lengths.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0)
            break;
        // Stops when fewer bytes than a header remain; the name bytes are stepped over by len and
        // never read.
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            inotify_event event{};
            std::copy_n(buffer + at, sizeof event, reinterpret_cast<char *>(&event));
            // Example: IN_MODIFY then IN_ATTRIB on descriptor 3 become one entry {3, IN_MODIFY |
            // IN_ATTRIB}, so one signal.
            const auto same = std::ranges::find(events, event.wd, &std::pair<int, std::uint32_t>::first);
            if (same == events.end())
                events.emplace_back(event.wd, event.mask);
            else
                same->second |= event.mask;
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    for (const auto &[wd, mask] : events) {
        // Looked up afresh each time: a receiver may have changed what is watched.
        QStringList paths;
        // The paths are collected first because removePaths and the signals' receivers may change
        // watched_ while it is walked.
        for (const auto &[path, watched] : watched_) {
            if (watched.wd == wd)
                paths << path;
        }
        for (const QString &path : paths) {
            const auto watched = watched_.find(path);
            // Skipped when the path was removed, or added again under another descriptor, by an
            // earlier receiver.
            if (watched == watched_.end() || watched->second.wd != wd)
                continue;
            const bool folder = watched->second.folder;
            // Removed before the signal, so a receiver sees the path gone from files() and
            // directories() and may add it again.
            if (mask & gone_events)
                removePaths({path});
            if (folder)
                emit directoryChanged(path);
            else
                emit fileChanged(path);
        }
    }
}

} // namespace toriv
