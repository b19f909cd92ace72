#include "feed_lock.h"

#include <QFile>
#include <QLockFile>

#include <system_error>

namespace toriv {

namespace fs = std::filesystem;

namespace {

QString from_path(const fs::path &path)
{
    return QFile::decodeName(path.c_str());
}

} // namespace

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

} // namespace toriv
