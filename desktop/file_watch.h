// Tells when a watched file or folder changes, as the system's file
// notifications (inotify) report it: a folder when a file in it is made,
// removed, renamed or has its attributes changed, or when the folder itself
// is removed; a file when it is written, renamed, removed or has its
// attributes changed. A path removed or renamed away is told once more and
// no longer watched. The paths and the signals are those of
// QFileSystemWatcher, and so is the rest of what it does, but without the
// pages of Qt's watch: a program that stays resident (the companion
// toriv-remind) keeps one socket notifier on one inotify descriptor.
//
// Where the user has no inotify instance left, Qt's own watch does the
// watching, as it would have done all along.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace toriv {

class FileWatch : public QObject {
    Q_OBJECT
public:
    explicit FileWatch(QObject *parent = nullptr);
    ~FileWatch() override;

    // Watches each path that exists and is not watched yet; returns those
    // that could not be.
    QStringList addPaths(const QStringList &paths);
    bool addPath(const QString &path) { return addPaths({path}).isEmpty(); }
    // Stops watching each path; returns those that were not watched.
    QStringList removePaths(const QStringList &paths);

    QStringList files() const;
    QStringList directories() const;

signals:
    void fileChanged(const QString &path);
    void directoryChanged(const QString &path);

private:
    void read_events();

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QFileSystemWatcher> fallback_;
    struct Watched {
        int wd;
        bool folder;
    };
    std::map<QString, Watched> watched_;
    QStringList files_, directories_; // in the order added, as Qt lists them
};

} // namespace toriv
