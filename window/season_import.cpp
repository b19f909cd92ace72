#include "season_import.h"

#include "seasons/season_folder_store.h"
#include "seasons/season_store.h"
#include "seasons/seasons.h"

#include <algorithm>

namespace toriv {

namespace fs = std::filesystem;

namespace {

// The most files of one name's numbers looked at before the name is given
// up on; a folder of the user's holds a handful.
constexpr int numbered_names = 64;

// Where an added file goes: under its name when that is free or holds only
// what the file covers (an earlier copy of it), else beside, under the
// first numbered name that is. A season of the user's is never replaced by
// a file that shows less of it (a feed of a few weekends of the same year).
std::string name_in_folder(const fs::path &folder, const SeasonFile &added, const std::string &name)
{
    for (int n = 1; n <= numbered_names; ++n) {
        const std::string candidate = numbered_season_name(name, n);
        std::error_code error;
        const fs::path path = folder / candidate;
        // A link there is replaced, as every write replaces one, and its
        // target is left as it is.
        const fs::file_status status = fs::symlink_status(path, error);
        if (!fs::exists(status) || fs::is_symlink(status))
            return candidate;
        const SeasonFile stored = read_season_file_at(path);
        if (stored.refused.empty() && covers(added, stored))
            return candidate;
    }
    return name;
}

} // namespace

SeasonImport import_season_files(std::span<const fs::path> files, const fs::path &folder,
                                 std::chrono::year_month_day today)
{
    SeasonImport import;
    std::vector<SeasonFile> added;
    for (const fs::path &path : files) {
        if (const Reason reason = refused_by_name(path); !reason.empty()) {
            import.problems.push_back(refused_problem(path, reason));
            continue;
        }
        // Read once, safely: the bytes stored are exactly the bytes read.
        SeasonBytes read = read_season_bytes_at(path);
        if (!read.refused.empty()) {
            import.problems.push_back(refused_problem(path, read.refused));
            continue;
        }
        const std::string bytes = std::move(read.bytes);
        SeasonFile file = read_season_file(bytes);
        // One season view of the file answers what it holds and its name.
        const StoredSeason stored = stored_season(file);
        if (const Reason reason = unusable_reason(file, stored); !reason.empty()) {
            import.problems.push_back(refused_problem(path, reason, file.skipped));
            continue;
        }
        if (auto skipped = skipped_problem(path, file))
            import.problems.push_back(std::move(*skipped));

        SeasonStored store;
        if (folder.empty())
            store.error = std::make_error_code(std::errc::no_such_file_or_directory);
        else
            // The name is chosen under the folder's lock: another import
            // between the choice and the write would otherwise be replaced
            // by a file that does not cover it.
            store = store_in_season_folder(
                bytes, folder, [&](const fs::path &at) { return name_in_folder(at, file, stored.name); },
                StoredRank::newest);
        if (store.outcome == SeasonStored::Outcome::failed) {
            import.problems.push_back(not_stored_problem(path, folder, store));
            import.unstored.insert(import.unstored.begin(), file);
        }
        added.push_back(std::move(file));
    }
    // The last file given ranks first, as it was stored last.
    std::ranges::reverse(added);
    if (!added.empty())
        import.month = next_grand_prix_month(Seasons::from_files(added), today);
    return import;
}

} // namespace toriv
