// Storing an added season file in the user's season folder.
//
// The copy is written whole beside its place and renamed over it
// (QSaveFile), under a lock on the folder (QLockFile), so that two imports
// at the same moment leave one whole file, never a mixed one. The same bytes
// again are not rewritten, only made the newest file of the folder, so that
// by the folder's rank they come first, as a fresh copy would.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace toriv {

struct StoreError {
    std::error_code error;
    std::string what; // "cannot be made", "cannot be written", ... for the English line
};

// Stores the bytes as folder/name, making the folder when missing; nothing
// when that was done.
std::optional<StoreError> store_season(const std::string &bytes, const std::filesystem::path &folder,
                                       const std::string &name);

} // namespace toriv
