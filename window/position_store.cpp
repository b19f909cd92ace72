#include "position_store.h"

#include "files/regular_file.h"
#include "files/user_folders.h"
#include "files/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

#include <unistd.h>

namespace toriv {

namespace {

bool can_write_in(const QString &dir)
{
    const QFileInfo folder(dir);
    if (dir.isEmpty() || !folder.isDir() || !folder.isWritable())
        return false;
    const QFileInfo file(QDir(dir).filePath(QString::fromLatin1(position_file_name)));
    if (file.isSymLink() && !file.exists()) {
        // A dangling link: a close creates its target, where its folder allows.
        const QFileInfo target_dir(QFileInfo(file.symLinkTarget()).absolutePath());
        return target_dir.isDir() && target_dir.isWritable();
    }
    return !file.exists() || (file.isFile() && file.isWritable());
}

// The system's folders for programs: a copy there is installed, whoever owns
// the folder and whoever runs it. Merged /usr (/bin -> usr/bin) is seen
// through the canonical path.
bool is_system_folder(const QString &dir)
{
    const QFileInfo info(dir);
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(info.absoluteFilePath());
    if (path == QLatin1String("/"))
        return true;
    for (const char *top : {"/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/opt"}) {
        const QString system = QString::fromLatin1(top);
        if (path == system || path.startsWith(system + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool is_own_folder(const QString &dir, uid_t user)
{
    return !dir.isEmpty() && !is_system_folder(dir) && QFileInfo(dir).ownerId() == user;
}

// An absolute folder anywhere but the top of the file system or a hidden
// folder there: an unset HOME (or HOME=/) gives /.config/toriv, which would
// put the file at the root of the machine.
bool is_usable_config_dir(const QString &dir)
{
    if (dir.isEmpty() || !QDir::isAbsolutePath(dir))
        return false;
    const QString path = QDir::cleanPath(dir);
    return path != QLatin1String("/") && !path.startsWith(QLatin1String("/."));
}

// The file a symbolic link at path leads to, followed link by link: the
// user who keeps ichi.txt as a link into another folder keeps the link, and
// the file it names is replaced. A loop, or a link that cannot be read, is
// replaced itself.
std::filesystem::path followed(const std::filesystem::path &path)
{
    namespace fs = std::filesystem;
    fs::path at = path;
    for (int links = 0; links < 40; ++links) {
        std::error_code error;
        if (!fs::is_symlink(at, error))
            return at;
        const fs::path target = fs::read_symlink(at, error);
        if (error)
            return path;
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    return path;
}

std::filesystem::path to_path(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

QString choose_position_file(const QString &program_dir, const QString &config_dir, uid_t user)
{
    const QString name = QString::fromLatin1(position_file_name);
    if (is_own_folder(program_dir, user) && can_write_in(program_dir))
        return QDir(program_dir).filePath(name);
    if (is_usable_config_dir(config_dir))
        return QDir(config_dir).filePath(name);
    return {};
}

QString choose_position_file(const QString &program_dir, const QString &config_dir)
{
    return choose_position_file(program_dir, config_dir, geteuid());
}

std::optional<PlaceTwips> read_position_file(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    // Never waits on what stands there: a FIFO holds no place.
    const RegularFile read = read_regular_file(to_path(path), position_head_bytes);
    if (read.outcome != RegularFile::Outcome::read)
        return std::nullopt;
    return parse_position(read.bytes);
}

bool write_position_file(const QString &path, PlaceTwips place, std::error_code *why)
{
    const auto failed = [why](std::error_code error) {
        if (why)
            *why = error;
        return false;
    };
    if (path.isEmpty())
        return failed(std::make_error_code(std::errc::no_such_file_or_directory));
    const std::filesystem::path given = to_path(path);
    if (const std::error_code made = make_user_folder(given.parent_path()))
        return failed(made);
    const std::filesystem::path target = followed(given);
    // A link is followed only to a regular file (or to none yet): a device,
    // a named pipe or a socket at its end would be replaced by the file.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(target, error);
    if (target != given && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return failed(not_regular_file_error());
    if (const std::error_code written = write_whole_file(target, format_position(place)))
        return failed(written);
    return true;
}

} // namespace toriv
