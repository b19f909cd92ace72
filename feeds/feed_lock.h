// The one fetch of a feed among all processes: a lock file beside the
// subscription record, named after the feed's copy ("feed-….ics.lock"),
// let go of when the fetch ends, however it ends.
#pragma once

#include "files/file_lock.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace toriv {

// Holds the lock of the feed whose copy is named copy; not held (false)
// when another process holds it past wait, or when it cannot be made
// (error() says why).
FileLock lock_feed(const std::filesystem::path &record, const std::string &copy, std::chrono::milliseconds wait);

} // namespace toriv
