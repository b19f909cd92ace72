#include "position_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

} // namespace

QString choose_position_file(const QString &program_dir, const QString &config_dir)
{
    const QString name = QString::fromLatin1(position_file_name);
    if (can_write_in(program_dir) || config_dir.isEmpty())
        return QDir(program_dir).filePath(name);
    return QDir(config_dir).filePath(name);
}

std::optional<PlaceTwips> read_position_file(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(position_head_bytes);
    return parse_position(std::string_view(head.constData(), static_cast<std::size_t>(head.size())));
}

bool write_position_file(const QString &path, PlaceTwips place)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const std::string text = format_position(place);
    // The flush is checked here: QSaveFile::commit() in Qt 6.4 ignores a
    // failed flush of its buffer (a full disk) and renames the short
    // temporary file over the old one.
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace toriv
