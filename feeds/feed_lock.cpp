#include "feed_lock.h"

#include "files/user_folders.h"

namespace toriv {

namespace fs = std::filesystem;

FileLock lock_feed(const fs::path &record, const std::string &copy, std::chrono::milliseconds wait)
{
    make_user_folder(record.parent_path()); // a folder that cannot be made fails the lock
    return lock_file(record.parent_path() / (copy + ".lock"), wait);
}

} // namespace toriv
