#include "season_folder_store.h"

#include "files/file_lock.h"
#include "files/regular_file.h"
#include "files/user_folders.h"
#include "files/whole_file.h"
#include "seasons/season_library.h"

#include <chrono>

namespace toriv {

namespace fs = std::filesystem;

namespace {

constexpr char lock_name[] = ".import.lock";

// Makes a stored file the one modified last in its folder, which ranks it
// first there: now, or just after the newest other season file where a
// coarse clock (or a second file stored in the same tick) would tie them.
bool make_newest(const fs::path &folder, const fs::path &file)
{
    using namespace std::chrono;
    auto newest = time_point_cast<nanoseconds>(system_clock::now());
    for (const FoundSeasonFile &found : list_season_files({&folder, 1})) {
        if (found.path == file || !found.identity)
            continue;
        const sys_time<nanoseconds> modified{nanoseconds{found.identity->modified_ns}};
        if (modified >= newest)
            newest = modified + seconds(1);
    }
    std::error_code error;
    fs::last_write_time(file, file_clock::from_sys(newest), error);
    return !error;
}

// A name a feed's copy is stored under, "feed-<16 hex digits>.ics"
// (feeds/feed_url.h): never a name of the user's.
bool is_feed_copy_shape(std::string_view name)
{
    constexpr std::string_view head = "feed-", tail = ".ics";
    return name.size() == head.size() + 16 + tail.size() && name.starts_with(head) && name.ends_with(tail) &&
           name.substr(head.size(), 16).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// What the stores' own writes leave, and what the copies of feeds were left
// as before ("feed-….ics.Ab3dE9"); a name like "2026.ics.backup" may be the
// user's and stays.
bool is_season_leftover(std::string_view file_name)
{
    if (const std::string_view name = leftover_of(file_name); !name.empty())
        return is_season_file_name(fs::path(name));
    constexpr std::size_t suffix = 7; // ".Ab3dE9"
    return file_name.size() > suffix && file_name[file_name.size() - suffix] == '.' &&
           is_feed_copy_shape(file_name.substr(0, file_name.size() - suffix)) &&
           file_name.substr(file_name.size() - suffix + 1)
                   .find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") ==
               std::string_view::npos;
}

void remove_season_leftovers(const fs::path &folder)
{
    remove_leftovers(folder, is_season_leftover);
}

} // namespace

SeasonStored store_in_season_folder(std::string_view bytes, const fs::path &folder, const std::string &name,
                                    StoredRank rank)
{
    return store_in_season_folder(
        bytes, folder, [&name](const fs::path &) { return name; }, rank);
}

SeasonStored store_in_season_folder(std::string_view bytes, const fs::path &folder,
                                    const std::function<std::string(const fs::path &)> &choose_name, StoredRank rank)
{
    using Outcome = SeasonStored::Outcome;
    if (const std::error_code error = make_user_folder(folder))
        return {Outcome::failed, error, "cannot be made", {}};
    const FileLock lock = lock_file(folder / lock_name, store_lock_wait);
    if (!lock) {
        if (lock.error() == std::errc::device_or_resource_busy)
            return {Outcome::failed, lock.error(), "is locked by another store", {}};
        if (lock.error() == not_regular_file_error())
            return {Outcome::failed, lock.error(), "cannot be written", folder / lock_name};
        return {Outcome::failed, lock.error(), "cannot be written", {}};
    }
    remove_season_leftovers(folder);

    const fs::path target = folder / choose_name(folder);
    const RegularFile stored = read_regular_file(target, bytes.size());
    if (stored.outcome == RegularFile::Outcome::read && stored.whole && stored.bytes == bytes) {
        if (rank == StoredRank::newest && !make_newest(folder, target))
            return {Outcome::failed, std::make_error_code(std::errc::permission_denied), "cannot be written", {}};
        return {Outcome::unchanged, {}, {}, {}};
    }
    if (const std::error_code failed = write_whole_file(target, bytes))
        return {Outcome::failed, failed, "cannot be written", {}};
    if (rank == StoredRank::newest)
        make_newest(folder, target); // a copy just made is the newest but on the coarsest clocks
    return {Outcome::written, {}, {}, {}};
}

std::string english_store_failure(const fs::path &folder, const SeasonStored &stored)
{
    if (!stored.lock.empty())
        return "the season folder's lock " + stored.lock.string() +
               " is not a regular file, so nothing can be stored there: remove it";
    return "the season folder " + folder.string() + " " + stored.what + " (" + stored.error.message() + ")";
}

void clean_season_folder(const fs::path &folder)
{
    if (folder.empty())
        return;
    const FileLock lock = lock_file(folder / lock_name, std::chrono::milliseconds(0));
    if (lock)
        remove_season_leftovers(folder);
}

} // namespace toriv
