#include "season_folder_store.h"

#include "seasons/season_library.h"
#include "window/path_text.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSaveFile>

#include <algorithm>
#include <chrono>

namespace toriv {

namespace fs = std::filesystem;

namespace {

// How long an import waits for another one to finish with the folder; an
// import takes milliseconds, a lock held longer belongs to a stuck process.
constexpr int lock_wait_ms = 10'000;

std::error_code error_of(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::PermissionsError:
    case QFileDevice::OpenError:
        return std::make_error_code(std::errc::permission_denied);
    default:
        return std::make_error_code(std::errc::io_error);
    }
}

// Makes a stored file the one modified last in its folder, which ranks it
// first there: now, or just after the newest other season file where a
// coarse clock (or a second file stored in the same tick) would tie them.
bool make_newest(const fs::path &folder, const fs::path &file)
{
    using namespace std::chrono;
    auto newest = time_point_cast<nanoseconds>(system_clock::now());
    for (const FoundSeasonFile &found : list_season_files({&folder, 1})) {
        if (found.path == file || !found.identity)
            continue;
        const sys_time<nanoseconds> modified{nanoseconds{found.identity->modified_ns}};
        if (modified >= newest)
            newest = modified + seconds(1);
    }
    std::error_code error;
    fs::last_write_time(file, file_clock::from_sys(newest), error);
    return !error;
}

} // namespace

std::optional<StoreError> store_season(const std::string &bytes, const fs::path &folder, const std::string &name)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return StoreError{error, "cannot be made"};
    const QDir dir(from_path(folder));
    QLockFile lock(dir.filePath(QStringLiteral(".import.lock")));
    if (!lock.tryLock(lock_wait_ms)) {
        switch (lock.error()) {
        case QLockFile::PermissionError:
            return StoreError{std::make_error_code(std::errc::permission_denied), "cannot be written"};
        case QLockFile::LockFailedError:
            return StoreError{std::make_error_code(std::errc::device_or_resource_busy),
                              "is locked by another import"};
        default:
            return StoreError{std::make_error_code(std::errc::io_error), "cannot be written"};
        }
    }

    const QString target = dir.filePath(QString::fromStdString(name));
    QFile stored(target);
    if (stored.open(QIODevice::ReadOnly) && stored.size() == static_cast<qint64>(bytes.size()) &&
        stored.readAll() == QByteArray::fromStdString(bytes)) {
        // The same season again: the bytes stay, and the file becomes the
        // newest, as a fresh copy would.
        if (!make_newest(folder, folder / name))
            return StoreError{std::make_error_code(std::errc::permission_denied), "cannot be written"};
        return std::nullopt;
    }
    stored.close();

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.commit())
        return StoreError{error_of(file.error()), "cannot be written"};
    make_newest(folder, folder / name); // a copy just made is the newest but on the coarsest clocks
    return std::nullopt;
}

} // namespace toriv
