// What an added season file is stored as, and where the window opens after
// an import.
//
// A file given to the program is stored in the user's season folder under a
// name made from what it holds, never from its own name, so that a feed
// downloaded again (as "calendar.ics" or "calendar (1).ics") replaces its
// earlier copy instead of lying beside it. Its years are those of its Grands
// Prix as Seasons counts them (the year of each Grand Prix's first local
// day), without the built-in seasons, which no file can change.
//  - A season (a file of season_grands_prix Grands Prix of one of its years
//    or more) is stored under its years: one as "2026.ics", several as the
//    first and the last joined by "-", "2025-2026.ics", whether or not every
//    year between holds a Grand Prix. It replaces the stored season of the
//    same years.
//  - A file of fewer Grands Prix is stored beside the seasons, under its
//    years and its Grands Prix by the names table (grand_prix_slug()), in
//    the order of their days: "2026-japanese.ics". It replaces only a stored
//    file of the same Grands Prix; a name the table does not know is
//    "gp-" and eight hex digits of a hash of the name.
//
// Example: a file whose Grands Prix fall in 2009 and in 2026 holds the year
// 2026; a file of the 2009 season alone holds no year and is refused with
// unusable_reason() Refusal::only_built_in_seasons.
#pragma once

#include "seasons/season_file.h"
#include "seasons/seasons.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace toriv {

// What a file gives to the calendar and is stored as, from one season view
// of it: its years, ascending, and the name it is stored under (empty for
// no year).
struct StoredSeason {
    std::vector<std::chrono::year> years;
    std::string name;
};
StoredSeason stored_season(const SeasonFile &file);

// Whether added, stored over a stored file, loses nothing of it: what the
// two show together, added ranked first, is what added shows alone (the
// rule of seasons.h decides), or it gives every Grand Prix and kind of
// session the stored one gives, on whatever days (a newer copy of the same
// feed whose races moved). A newer copy of a feed covers its old copy, a
// race it calls off included; a feed of the sprint weekends does not cover
// the user's whole season, which must then stay beside it.
bool covers(const SeasonFile &added, const SeasonFile &stored);

// The n-th name an added file may take when the files under the earlier ones
// hold what it does not cover: "2026.ics", then "2026-2.ics", "2026-3.ics"…
std::string numbered_season_name(const std::string &name, int n);

// The same, one at a time.
std::vector<std::chrono::year> season_years(const SeasonFile &file);
std::string stored_season_name(const SeasonFile &file);

// Why a file cannot be added: its name (a ".vcs" file, a name that is not a
// season file's), the reader's reason, or a season of built-in years only;
// empty when it can.
Reason refused_by_name(const std::filesystem::path &path);
Reason unusable_reason(const SeasonFile &file);
Reason unusable_reason(const SeasonFile &file, const StoredSeason &stored);

// The month of the first Grand Prix whose last day is today or later;
// nothing when every one has ended.
std::optional<std::chrono::year_month> next_grand_prix_month(const Seasons &seasons,
                                                             std::chrono::year_month_day today);

} // namespace toriv
