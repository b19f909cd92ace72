/*
 * Reads the bytes as a season file and returns its unusable reason with what was skipped, else an
 * empty refusal.
 */
#include "season_check.h"

#include "seasons/season_file.h"
#include "seasons/season_store.h"

namespace toriv {

SeasonRefusal refused_season(std::string_view bytes)
{
    const SeasonFile file = read_season_file(bytes);
    const Reason reason = unusable_reason(file);
    if (reason.empty())
        return {};
    return {reason, file.skipped};
}

} // namespace toriv
