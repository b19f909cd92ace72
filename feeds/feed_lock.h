// The one fetch of a feed among all processes: a lock file beside the
// subscription record, named after the feed's copy.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

class QLockFile;

namespace toriv {

// Holds the lock of the feed whose copy is named copy; empty when another
// process holds it past wait_ms.
std::unique_ptr<QLockFile> lock_feed(const std::filesystem::path &record, const std::string &copy, int wait_ms);

} // namespace toriv
