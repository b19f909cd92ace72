#include "feed_lock.h"

#include <system_error>

namespace toriv {

namespace fs = std::filesystem;

FileLock lock_feed(const fs::path &record, const std::string &copy, int wait_ms)
{
    std::error_code error;
    fs::create_directories(record.parent_path(), error);
    return lock_file(record.parent_path() / (copy + ".lock"), std::chrono::milliseconds(wait_ms));
}

} // namespace toriv
