#include "season_check.h"

#include "seasons/season_file.h"
#include "seasons/season_store.h"

namespace toriv {

std::string refused_season(std::string_view bytes)
{
    return unusable_reason(read_season_file(bytes));
}

} // namespace toriv
