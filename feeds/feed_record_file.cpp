#include "feed_record_file.h"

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

QString from_path(const fs::path &path)
{
    return QFile::decodeName(path.c_str());
}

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
    return file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
           file.commit();
}

} // namespace toriv
