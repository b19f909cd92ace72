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

std::vector<Subscription> read_feed_record(const fs::path &record, std::error_code *unreadable)
{
    if (unreadable)
        unreadable->clear();
    if (record.empty())
        return {};
    // Never waits on what stands there: a FIFO holds no feed.
    const RegularFile read = read_regular_file(record, feed_record_head_bytes);
    if (read.outcome == RegularFile::Outcome::failed && unreadable)
        *unreadable = read.error ? read.error : std::make_error_code(std::errc::io_error);
    if (read.outcome != RegularFile::Outcome::read)
        return {};
    return parse_feed_record(read.bytes);
}

bool change_feed_record(const fs::path &record, const std::function<void(std::vector<Subscription> &)> &change,
                        std::error_code *why)
{
    std::error_code error;
    const auto failed = [&](std::error_code e) {
        if (why)
            *why = e;
        return false;
    };
    if (record.empty())
        return failed(std::make_error_code(std::errc::no_such_file_or_directory));
    if (const std::error_code made = make_user_folder(record.parent_path()))
        return failed(made);
    fs::path lock_path = record;
    lock_path += ".lock";
    const FileLock lock = lock_file(lock_path, record_lock_wait);
    if (!lock)
        return failed(lock.error());
    // A record that cannot be read may hold every feed: it is left as it is,
    // never replaced by what the change makes of none.
    std::vector<Subscription> feeds = read_feed_record(record, &error);
    if (error)
        return failed(error);
    change(feeds);
    // Owner only from the first byte: an address may carry a key.
    if (const std::error_code written = write_whole_file(record, format_feed_record(feeds), FileMode::owner_only))
        return failed(written);
    if (why)
        why->clear();
    return true;
}

} // namespace toriv
