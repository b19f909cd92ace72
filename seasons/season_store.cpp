#include "season_store.h"

#include "seasons/ascii_text.h"
#include "seasons/grand_prix_names.h"
#include "seasons/season_library.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>

namespace toriv {

using namespace std::chrono;

namespace {

std::vector<year> years_of(const Seasons &seasons)
{
    std::vector<year> years;
    for (const GrandPrixDays &grand_prix : seasons.grands_prix())
        years.push_back(year_month_day{grand_prix.first}.year());
    // (std::ranges::unique's subrange does not build with clang 14 over
    // libstdc++ 12, which the fuzz build uses.)
    std::sort(years.begin(), years.end());
    years.erase(std::unique(years.begin(), years.end()), years.end());
    return years;
}

std::string years_name(std::span<const year> years)
{
    std::string name = std::to_string(static_cast<int>(years.front()));
    if (years.back() != years.front())
        name += '-' + std::to_string(static_cast<int>(years.back()));
    return name;
}

// FNV-1a: the same name gives the same digits on every machine.
std::string hash_digits(std::string_view text)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(hash));
    return digits;
}

// Longer names of Grands Prix than this give way to a hash of them all.
constexpr std::size_t longest_stored_name = 120;

// Whether the file is a season of one of its years.
bool holds_a_season(const Seasons &seasons)
{
    std::map<year, std::size_t> per_year;
    for (const GrandPrixDays &grand_prix : seasons.grands_prix()) {
        if (++per_year[year_month_day{grand_prix.first}.year()] >= season_grands_prix)
            return true;
    }
    return false;
}

std::string stored_name(const Seasons &seasons, std::span<const year> years)
{
    if (years.empty())
        return {};
    std::string name = years_name(years);
    if (holds_a_season(seasons))
        return name + ".ics";
    std::vector<std::string> slugs;
    for (const GrandPrixDays &grand_prix : seasons.grands_prix()) {
        std::string slug = grand_prix_slug(grand_prix.name);
        if (slug.empty())
            slug = "gp-" + hash_digits(grand_prix.name);
        if (std::ranges::find(slugs, slug) == slugs.end())
            slugs.push_back(std::move(slug));
    }
    std::string joined;
    for (const std::string &slug : slugs)
        joined += '-' + slug;
    if (joined.size() > longest_stored_name)
        joined = "-gp-" + hash_digits(joined);
    return name + joined + ".ics";
}

} // namespace

StoredSeason stored_season(const SeasonFile &file)
{
    const Seasons seasons = Seasons::from_files({&file, 1});
    StoredSeason stored{years_of(seasons), {}};
    stored.name = stored_name(seasons, stored.years);
    return stored;
}

namespace {

// The Grands Prix a file lists, by the names table, and the kinds of
// session it gives.
std::pair<std::set<std::string>, std::set<Session>> listed(const SeasonFile &file)
{
    std::pair<std::set<std::string>, std::set<Session>> what;
    for (const FileGrandPrix &grand_prix : file.grands_prix) {
        what.first.insert(shown_grand_prix_name(grand_prix.name).full);
        for (const FileSession &session : grand_prix.sessions)
            what.second.insert(session.session);
    }
    return what;
}

} // namespace

bool covers(const SeasonFile &added, const SeasonFile &stored)
{
    const SeasonFile both[] = {added, stored};
    if (Seasons::from_files(both) == Seasons::from_files({&added, 1}))
        return true;
    // A newer copy of the same feed whose races moved: every Grand Prix and
    // kind of session the stored file gives, the added one gives too.
    const auto [added_names, added_kinds] = listed(added);
    const auto [stored_names, stored_kinds] = listed(stored);
    return std::ranges::includes(added_names, stored_names) && std::ranges::includes(added_kinds, stored_kinds);
}

std::string numbered_season_name(const std::string &name, int n)
{
    if (n <= 1)
        return name;
    const std::string_view ics = ".ics";
    const std::string stem = name.ends_with(ics) ? name.substr(0, name.size() - ics.size()) : name;
    return stem + '-' + std::to_string(n) + std::string(ics);
}

std::vector<year> season_years(const SeasonFile &file)
{
    return years_of(Seasons::from_files({&file, 1}));
}

std::string stored_season_name(const SeasonFile &file)
{
    return stored_season(file).name;
}

Reason refused_by_name(const std::filesystem::path &path)
{
    if (is_season_file_name(path))
        return {};
    const std::string extension = ascii_lowered(path.extension().string());
    // vCalendar shares the media type text/calendar, so a desktop offers
    // such files too; the reader understands only its successor.
    if (extension == ".vcs")
        return {Refusal::vcalendar_file};
    return {Refusal::not_ics_name};
}

Reason unusable_reason(const SeasonFile &file, const StoredSeason &stored)
{
    if (!file.refused.empty())
        return file.refused;
    if (stored.years.empty())
        return {Refusal::only_built_in_seasons};
    return {};
}

Reason unusable_reason(const SeasonFile &file)
{
    return file.refused.empty() ? unusable_reason(file, stored_season(file)) : file.refused;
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
