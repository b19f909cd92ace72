#include "season_store.h"

#include "seasons/season_library.h"

#include <algorithm>
#include <cctype>

namespace toriv {

using namespace std::chrono;

std::vector<year> season_years(const SeasonFile &file)
{
    std::vector<year> years;
    const Seasons seasons = Seasons::from_files({&file, 1});
    for (const GrandPrixDays &grand_prix : seasons.grands_prix())
        years.push_back(year_month_day{grand_prix.first}.year());
    // (std::ranges::unique's subrange does not build with clang 14 over
    // libstdc++ 12, which the fuzz build uses.)
    std::sort(years.begin(), years.end());
    years.erase(std::unique(years.begin(), years.end()), years.end());
    return years;
}

std::string stored_season_name(std::span<const year> years)
{
    if (years.empty())
        return {};
    std::string name = std::to_string(static_cast<int>(years.front()));
    if (years.back() != years.front())
        name += '-' + std::to_string(static_cast<int>(years.back()));
    return name + ".ics";
}

Reason refused_by_name(const std::filesystem::path &path)
{
    if (is_season_file_name(path))
        return {};
    std::string extension = path.extension().string();
    std::ranges::transform(extension, extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // vCalendar shares the media type text/calendar, so a desktop offers
    // such files too; the reader understands only its successor.
    if (extension == ".vcs")
        return {Refusal::vcalendar_file};
    return {Refusal::not_ics_name};
}

Reason unusable_reason(const SeasonFile &file)
{
    if (!file.refused.empty())
        return file.refused;
    if (season_years(file).empty())
        return {Refusal::only_built_in_seasons};
    return {};
}

std::optional<year_month> next_grand_prix_month(const Seasons &seasons, year_month_day today)
{
    // Sorted by first day: the first one not yet over is the next.
    for (const GrandPrixDays &grand_prix : seasons.grands_prix()) {
        if (grand_prix.last >= sys_days{today}) {
            // A weekend under way that began last month goes on in this one.
            const year_month_day shown{std::max(grand_prix.first, sys_days{today})};
            return shown.year() / shown.month();
        }
    }
    return std::nullopt;
}

} // namespace toriv
