#include "feed_record_file.h"

#include "files/file_lock.h"
#include "files/regular_file.h"
#include "files/user_folders.h"
#include "files/whole_file.h"

#include <system_error>

namespace toriv {

namespace fs = std::filesystem;

namespace {

// Another fetch holds the record's lock for milliseconds: it reads, changes
// and writes the record, never fetches under it.
constexpr std::chrono::milliseconds record_lock_wait{10'000};

} // namespace

fs::path feed_record_file()
{
    const fs::path config = user_folders().config;
    return config.empty() ? fs::path{} : config / "feeds.txt";
}

std::vector<Subscription> read_feed_record(const fs::path &record)
{
    if (record.empty())
        return {};
    // Never waits on what stands there: a FIFO holds no feed.
    const RegularFile read = read_regular_file(record, feed_record_head_bytes);
    if (read.outcome != RegularFile::Outcome::read)
        return {};
    return parse_feed_record(read.bytes);
}

bool change_feed_record(const fs::path &record, const std::function<void(std::vector<Subscription> &)> &change)
{
    if (record.empty())
        return false;
    std::error_code error;
    fs::create_directories(record.parent_path(), error);
    if (error)
        return false;
    fs::path lock_path = record;
    lock_path += ".lock";
    const FileLock lock = lock_file(lock_path, record_lock_wait);
    if (!lock)
        return false;
    std::vector<Subscription> feeds = read_feed_record(record);
    change(feeds);
    // Owner only from the first byte: an address may carry a key.
    return !write_whole_file(record, format_feed_record(feeds), FileMode::owner_only);
}

} // namespace toriv
