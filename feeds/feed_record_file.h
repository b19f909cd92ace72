// The subscription record on disk.
//
// The record is $XDG_CONFIG_HOME/toriv/feeds.txt (by default
// ~/.config/toriv/feeds.txt), mode 0600 since an address may carry a key.
// It is changed read, modified and written back whole (a temporary file
// renamed over it) under a lock beside it, so that several fetches at once
// each add their own change. Its text is feed_record.h's.
#pragma once

#include "feed_record.h"

#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

namespace toriv {

// The record file of the environment, in the user's configuration folder
// (files/user_folders.h); empty when there is none.
std::filesystem::path feed_record_file();

// The feeds in the record; none when it is missing, unreadable or damaged.
// unreadable, when given, says why a file there could not be read (its
// permissions, the disk): such a record may hold feeds, and is never
// replaced. What holds no record (a FIFO, a damaged file) is not
// unreadable.
std::vector<Subscription> read_feed_record(const std::filesystem::path &record,
                                           std::error_code *unreadable = nullptr);

// Reads the record, lets change alter the feeds, and writes them back, all
// under the record's lock; false when the record could not be read, or the
// lock or the write failed, in which case the file is as it was and why
// (when given) says what the system said.
bool change_feed_record(const std::filesystem::path &record,
                        const std::function<void(std::vector<Subscription> &)> &change,
                        std::error_code *why = nullptr);

} // namespace toriv
