// Sessions as a season file gives them, for the tests of what the seasons
// make of them: at an instant, on a date as it stands.
#pragma once

#include "seasons/season_file.h"

#include <chrono>

namespace toriv::tests {

inline FileSession at(std::chrono::sys_seconds instant, Session kind)
{
    return {{true, instant, {}}, kind};
}

inline FileSession on(std::chrono::year_month_day civil, Session kind)
{
    return {{false, {}, civil}, kind};
}

inline std::chrono::sys_seconds utc(std::chrono::year_month_day d, int hour)
{
    return std::chrono::sys_days{d} + std::chrono::hours{hour};
}

} // namespace toriv::tests
