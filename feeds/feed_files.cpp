/*
 * Finds the subscription record from the environment and keeps it and the feeds' copies on disk
 * with Qt's file classes. Each change to the record is a read, a change and a whole rewrite
 * through QSaveFile, all inside the record's lock file, so two processes changing it at once each
 * keep the other's change. A feed's fetch is held by a second lock file beside the record, named
 * after its copy, and a copy is written whole under the season folder's ".import.lock".
 */
#include "feed_files.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSaveFile>

#include <cstdlib>
#include <system_error>

namespace toriv {

namespace fs = std::filesystem;

namespace {

// Another fetch holds a lock for milliseconds, at most for its exchange.
constexpr int record_lock_wait_ms = 10'000;

// Turns the path's bytes into a QString by the local file name encoding, so the Qt classes below
// open the file std::filesystem names.
QString from_path(const fs::path &path)
{
    return QFile::decodeName(path.c_str());
}

// A null or relative value counts as unset: XDG_CONFIG_HOME="cfg" is passed over for HOME.
fs::path absolute_or_empty(const char *value)
{
    if (!value || value[0] != '/')
        return {};
    return value;
}

} // namespace

fs::path feed_record_file()
{
    fs::path config = absolute_or_empty(std::getenv("XDG_CONFIG_HOME"));
    if (config.empty()) {
        const fs::path home = absolute_or_empty(std::getenv("HOME"));
        // A HOME of "/" gives no record, as an unset HOME does.
        if (home.empty() || home == "/")
            return {};
        config = home / ".config";
    }
    return config / "toriv" / "feeds.txt";
}

std::vector<Subscription> read_feed_record(const fs::path &record)
{
    if (record.empty())
        return {};
    QFile file(from_path(record));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the first feed_record_head_bytes of the file are parsed, whatever its size.
    const QByteArray head = file.read(static_cast<qint64>(feed_record_head_bytes));
    return parse_feed_record(std::string_view(head.constData(), static_cast<std::size_t>(head.size())));
}

bool change_feed_record(const fs::path &record, const std::function<void(std::vector<Subscription> &)> &change)
{
    if (record.empty())
        return false;
    std::error_code error;
    fs::create_directories(record.parent_path(), error);
    if (error)
        return false;
    QLockFile lock(from_path(record) + QStringLiteral(".lock"));
    // Waits up to 10 s for another process's change; the record is read only once the lock is
    // held, so a change made just before is kept rather than overwritten.
    if (!lock.tryLock(record_lock_wait_ms))
        return false;
    std::vector<Subscription> feeds = read_feed_record(record);
    change(feeds);
    const std::string text = format_feed_record(feeds);
    QSaveFile file(from_path(record));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Owner only before a byte is written: an address may carry a key.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write skips commit(), and the QSaveFile then drops its temporary file, leaving the
    // record as it was.
    return file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
           file.commit();
}

std::unique_ptr<QLockFile> lock_feed(const fs::path &record, const std::string &copy, int wait_ms)
{
    std::error_code error;
    fs::create_directories(record.parent_path(), error);
    auto lock = std::make_unique<QLockFile>(from_path(record.parent_path() / (copy + ".lock")));
    lock->setStaleLockTime(0); // held no longer than the process lives
    if (!lock->tryLock(wait_ms))
        return nullptr;
    return lock;
}

CopyResult store_feed_copy(const std::string &bytes, const fs::path &folder, const std::string &name)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return {CopyStored::failed,
                "the season folder " + folder.string() + " cannot be made (" + error.message() + ")"};
    const QDir dir(from_path(folder));
    QLockFile lock(dir.filePath(QStringLiteral(".import.lock")));
    if (!lock.tryLock(record_lock_wait_ms))
        return {CopyStored::failed, "the season folder " + folder.string() + " is locked or cannot be written"};
    const QString target = dir.filePath(QString::fromStdString(name));
    QFile stored(target);
    // Sizes are compared before the contents, so a copy of another length is never read.
    if (stored.open(QIODevice::ReadOnly) && stored.size() == static_cast<qint64>(bytes.size()) &&
        stored.readAll() == QByteArray::fromStdString(bytes))
        return {CopyStored::unchanged, {}};
    // Closed before QSaveFile opens the same name, whether or not the read succeeded.
    stored.close();
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.commit())
        return {CopyStored::failed, "the season folder " + folder.string() + " cannot be written (" +
                                        file.errorString().toStdString() + ")"};
    return {CopyStored::written, {}};
}

} // namespace toriv
