#include "season_import.h"

#include "seasons/season_library.h"
#include "seasons/season_store.h"
#include "seasons/seasons.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMessageBox>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

namespace toriv {

namespace fs = std::filesystem;

namespace {

// How long an import waits for another one to finish with the folder; an
// import takes milliseconds, a lock held longer belongs to a stuck process.
constexpr int lock_wait_ms = 10'000;

QString from_path(const fs::path &path)
{
    return QFile::decodeName(path.c_str());
}

QString japanese_error(std::error_code error)
{
    switch (error.value()) {
    case EACCES:
    case EPERM:
        return QStringLiteral("書き込みが許可されていません");
    case EROFS:
        return QStringLiteral("読み取り専用です");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("空き容量がありません");
    case EBUSY:
        return QStringLiteral("ほかの取り込みが終わりません");
    default:
        return QString::fromStdString(error.message());
    }
}

struct StoreError {
    std::error_code error;
    std::string what; // "cannot be made", ... for the English line
};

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

// Makes a stored file the one modified last in its folder, which wins its
// years there: now, or just after the newest other season file where a
// coarse clock (or a second file stored in the same tick) would tie them.
bool make_newest(const fs::path &folder, const fs::path &file)
{
    std::error_code error;
    auto newest = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator(); it.increment(error)) {
        if (it->path() == file || !is_season_file_name(it->path()))
            continue;
        std::error_code ignored;
        const auto modified = fs::last_write_time(it->path(), ignored);
        if (!ignored && modified >= newest)
            newest = modified + std::chrono::seconds(1);
    }
    fs::last_write_time(file, newest, error);
    return !error;
}

// Stores the bytes as folder/name; nothing when that was done.
std::optional<StoreError> store(const std::string &bytes, const fs::path &folder, const std::string &name)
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

} // namespace

SeasonImport import_season_files(std::span<const fs::path> files, const fs::path &folder,
                                 std::chrono::year_month_day today)
{
    SeasonImport import;
    std::vector<SeasonFile> added;
    for (const fs::path &path : files) {
        const QString shown_name = from_path(path.filename());
        auto refuse = [&](const Reason &reason, const Skipped &skipped = {}) {
            import.problems.push_back(
                {"toriv: " + path.string() + ": " + english_refusal(reason, skipped),
                 QStringLiteral("%1 を読み込めませんでした: %2")
                     .arg(shown_name, QString::fromStdString(japanese_refusal(reason, skipped)))});
        };
        if (const Reason reason = refused_by_name(path); !reason.empty()) {
            refuse(reason);
            continue;
        }
        // Read once, safely: the bytes stored are exactly the bytes read.
        SeasonBytes read = read_season_bytes_at(path);
        if (!read.refused.empty()) {
            refuse(read.refused);
            continue;
        }
        const std::string bytes = std::move(read.bytes);
        SeasonFile file = read_season_file(bytes);
        if (const Reason reason = unusable_reason(file); !reason.empty()) {
            refuse(reason, file.skipped);
            continue;
        }

        std::optional<StoreError> failed;
        if (folder.empty())
            failed = StoreError{std::make_error_code(std::errc::no_such_file_or_directory), ""};
        else
            failed = store(bytes, folder, stored_season_name(season_years(file)));
        if (failed) {
            const std::string where = folder.empty()
                                          ? "there is no season folder (neither XDG_DATA_HOME nor HOME is set)"
                                          : "the season folder " + folder.string() + " " + failed->what + " (" +
                                                failed->error.message() + ")";
            const QString why =
                folder.empty()
                    ? QStringLiteral("%1 を保存できませんでした (シーズンのフォルダがありません)").arg(shown_name)
                    : QStringLiteral("%1 をシーズンのフォルダ %2 に保存できませんでした (%3)")
                          .arg(shown_name, from_path(folder), japanese_error(failed->error));
            import.problems.push_back(
                {"toriv: " + path.string() + ": not stored: " + where + "; shown until the window closes",
                 why + QStringLiteral("。このウィンドウを閉じるまで表示します")});
            import.unstored.insert(import.unstored.begin(), file);
        }
        added.push_back(std::move(file));
    }
    // The last file given wins a year, as it was stored last.
    std::ranges::reverse(added);
    if (!added.empty())
        import.month = next_grand_prix_month(Seasons::from_files(added), today);
    return import;
}

void print_import_problems(const SeasonImport &import)
{
    for (const ImportProblem &problem : import.problems)
        std::fprintf(stderr, "%s\n", problem.line.c_str());
    std::fflush(stderr);
}

void show_import_problems(const SeasonImport &import, QWidget *parent)
{
    if (import.problems.empty())
        return;
    QStringList lines;
    for (const ImportProblem &problem : import.problems)
        lines << problem.message;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Ｆ１ トリヴ ２００９"), lines.join(QLatin1Char('\n')),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("import_problems"));
    box.exec();
}

} // namespace toriv
