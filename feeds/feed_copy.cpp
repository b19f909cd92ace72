/*
 * Stores a feed's bytes in a season folder as written, turning the store's outcome into a copy
 * result that carries English failure text only when the store failed.
 */
#include "feed_copy.h"

#include "seasons/season_folder_store.h"

namespace toriv {

CopyResult store_feed_copy(const std::string &bytes, const std::filesystem::path &folder, const std::string &name)
{
    const SeasonStored stored = store_in_season_folder(bytes, folder, name, StoredRank::as_written);
    switch (stored.outcome) {
    case SeasonStored::Outcome::written:
        return {CopyStored::written, {}};
    case SeasonStored::Outcome::unchanged:
        return {CopyStored::unchanged, {}};
    case SeasonStored::Outcome::failed:
        break;
    }
    return {CopyStored::failed, english_store_failure(folder, stored)};
}

} // namespace toriv
