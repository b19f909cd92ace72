// A feed's copy: a season file in the user's season folder, stored the way
// an added season is (seasons/season_folder_store.h): written whole under
// the folder's lock.
#pragma once

#include <filesystem>
#include <string>

namespace toriv {

enum class CopyStored { written, unchanged, failed };
struct CopyResult {
    CopyStored outcome = CopyStored::failed;
    std::string why; // when failed, in English
};

// Stores bytes as folder/name (the folder made when missing); the same bytes
// as the copy already holds leave it untouched, modification time and all.
CopyResult store_feed_copy(const std::string &bytes, const std::filesystem::path &folder, const std::string &name);

} // namespace toriv
