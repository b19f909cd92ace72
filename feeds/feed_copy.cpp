#include "feed_copy.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSaveFile>

#include <system_error>

namespace toriv {

namespace fs = std::filesystem;

namespace {

// Another fetch holds a lock for milliseconds, at most for its exchange.
constexpr int record_lock_wait_ms = 10'000;

QString from_path(const fs::path &path)
{
    return QFile::decodeName(path.c_str());
}

} // namespace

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
    if (stored.open(QIODevice::ReadOnly) && stored.size() == static_cast<qint64>(bytes.size()) &&
        stored.readAll() == QByteArray::fromStdString(bytes))
        return {CopyStored::unchanged, {}};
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
