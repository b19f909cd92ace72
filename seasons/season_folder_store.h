// Storing a file in the user's season folder: an added season, a feed's
// copy. The one way in; the import and the feeds both come here.
//
// The file is written whole (files/whole_file.h) under a lock on the folder,
// ".import.lock", so that two stores at the same moment leave one whole
// file, never a mixed one, and a store waits for another at most
// store_lock_wait. The same bytes again are not rewritten. Under the lock,
// the leftovers of stores that were killed before their rename
// (".2026.ics.toriv-Ab3dE9", and "feed-….ics.Ab3dE9" as copies of feeds
// were once written) are removed from the folder.
//
// Example: store_in_season_folder(bytes, "~/.local/share/toriv/seasons",
// "2026.ics", StoredRank::newest) on a full disk gives outcome failed,
// error no_space_on_device, what "cannot be written", and the old 2026.ics
// as it was.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace toriv {

// How long a store waits for another one to finish with the folder; a store
// takes milliseconds, a lock held longer belongs to a stuck process.
inline constexpr std::chrono::milliseconds store_lock_wait{10'000};

// Where the stored file ranks among the folder's files afterwards.
enum class StoredRank {
    as_written, // the same bytes keep their file untouched, modification time and all (a feed's copy)
    newest,     // made the folder's newest, the same bytes too, as a fresh copy would be (an import)
};

struct SeasonStored {
    enum class Outcome { written, unchanged, failed };
    Outcome outcome = Outcome::failed;
    std::error_code error; // when failed
    std::string what;      // when failed: "cannot be made", "cannot be written", "is locked by another store"
    // When failed because what stands at the folder's lock is not a regular
    // file (a FIFO, a folder, a link): its path, which the user must remove.
    std::filesystem::path lock;
};

// Why a store failed, in English: "the season folder F cannot be written
// (Permission denied)", or what to do about a lock that is not a file.
std::string english_store_failure(const std::filesystem::path &folder, const SeasonStored &stored);

// Stores the bytes as folder/name, making the folder when missing.
SeasonStored store_in_season_folder(std::string_view bytes, const std::filesystem::path &folder,
                                    const std::string &name, StoredRank rank);

// The same, the name chosen by choose_name(folder) under the folder's lock:
// a name that depends on what the folder holds (an import placed beside a
// season it does not cover) is chosen and written with no other store
// between.
SeasonStored store_in_season_folder(std::string_view bytes, const std::filesystem::path &folder,
                                    const std::function<std::string(const std::filesystem::path &)> &choose_name,
                                    StoredRank rank);

// Removes the leftovers of season files' writes that were killed before
// their rename, under the folder's lock; a folder another store holds is
// left for later.
void clean_season_folder(const std::filesystem::path &folder);

} // namespace toriv
