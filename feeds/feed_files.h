// The subscription record and the feeds' copies on disk.
//
// The record is $XDG_CONFIG_HOME/toriv/feeds.txt (by default
// ~/.config/toriv/feeds.txt), mode 0600 since an address may carry a key.
// It is changed read, modified and written back whole (a temporary file
// renamed over it) under a lock beside it, so that several fetches at once
// each add their own change. A feed's copy is a season file in the user's
// season folder, written whole and renamed under the folder's lock, the
// lock imports take.
#pragma once

#include "feed_record.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLockFile;

namespace toriv {

// The record file of the environment; empty when neither XDG_CONFIG_HOME
// nor HOME gives an absolute folder.
std::filesystem::path feed_record_file();

// The feeds in the record; none when it is missing, unreadable or damaged.
std::vector<Subscription> read_feed_record(const std::filesystem::path &record);

// Reads the record, lets change alter the feeds, and writes them back, all
// under the record's lock; false when the lock or the write failed, in
// which case the file is as it was.
bool change_feed_record(const std::filesystem::path &record,
                        const std::function<void(std::vector<Subscription> &)> &change);

// Holds the one fetch of a feed among all processes: a lock file beside the
// record, named after the feed's copy. Empty when another process holds it
// past wait_ms.
std::unique_ptr<QLockFile> lock_feed(const std::filesystem::path &record, const std::string &copy, int wait_ms);

enum class CopyStored { written, unchanged, failed };
struct CopyResult {
    CopyStored outcome = CopyStored::failed;
    std::string why; // when failed, in English
};

// Stores bytes as folder/name (the folder made when missing); the same bytes
// as the copy already holds leave it untouched, modification time and all.
CopyResult store_feed_copy(const std::string &bytes, const std::filesystem::path &folder, const std::string &name);

} // namespace toriv
