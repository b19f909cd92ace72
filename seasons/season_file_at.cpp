// A season file at a path: only a readable regular file is opened, and
// never waited for (files/regular_file.h).
#include "seasons/season_file.h"

#include "files/regular_file.h"

#include <string>

namespace toriv {

SeasonBytes read_season_bytes_at(const std::filesystem::path &path)
{
    // One byte past the limit tells a file over it, also one that grew
    // since it was looked at.
    RegularFile read = read_regular_file(path, max_season_file_bytes);
    switch (read.outcome) {
    case RegularFile::Outcome::read:
        if (!read.whole)
            return {{}, {Refusal::over_size}};
        return {std::move(read.bytes), {}};
    case RegularFile::Outcome::not_regular:
        return {{}, {read.replaced ? Refusal::replaced_while_opening : Refusal::not_regular_file}};
    case RegularFile::Outcome::missing:
    case RegularFile::Outcome::failed:
        break;
    }
    return {{}, {Refusal::cannot_read, read.error.value()}};
}

SeasonFile read_season_file_at(const std::filesystem::path &path)
{
    SeasonBytes read = read_season_bytes_at(path);
    if (!read.refused.empty())
        return {{}, read.refused, {}};
    return read_season_file(read.bytes);
}

} // namespace toriv
