// Seasons added from files the user opened: "toriv FILE..." as a desktop's
// "Open with" runs it for a downloaded season.
//
// Each file is read once, as the season folders are, and a usable one is
// stored in the user's season folder (seasons/season_folder_store.h) under
// the name its Grands Prix give it (seasons/season_store.h): a season
// replaces the stored season of the same years, a file of a few races only
// the stored file of the same races, and either only when it covers what
// that file shows; else it goes beside it under the next numbered name
// ("2026-2.ics"), so that nothing the user stored is lost to a feed of a
// few weekends. A file that cannot be added (its name,
// a refusal of the reader, built-in years only) leaves the folder as it was;
// one that cannot be stored (the folder cannot be made or written) is still
// shown for the run. Each such file, and each file added with events left
// out, is told (window/import_messages.h).
#pragma once

#include "seasons/season_file.h"
#include "window/import_messages.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

class QWidget;

namespace toriv {

struct SeasonImport {
    // Usable files that the folder could not take, to be shown for this run
    // ahead of the folders, the last given first.
    std::vector<SeasonFile> unstored;
    std::vector<ImportProblem> problems; // in the order the files were given
    // Where the window opens: the month of the next Grand Prix of the added
    // seasons; nothing when none was added or every one has ended.
    std::optional<std::chrono::year_month> month;
};

// Adds the files to folder (made when missing; empty: there is no user's
// folder). Needs no application object, so that it runs before a display is
// opened.
SeasonImport import_season_files(std::span<const std::filesystem::path> files, const std::filesystem::path &folder,
                                 std::chrono::year_month_day today);

inline void print_import_problems(const SeasonImport &import)
{
    print_import_problems(std::span(import.problems));
}

inline void show_import_problems(const SeasonImport &import, QWidget *parent = nullptr)
{
    show_import_problems(std::span(import.problems), parent);
}

} // namespace toriv
