// Seasons added from files the user opened: "toriv FILE..." as a desktop's
// "Open with" runs it for a downloaded season.
//
// Each file is read as the season folders are, and a usable one is copied
// into the user's season folder under the years it holds (see
// seasons/season_store.h), replacing the stored file of exactly those years.
// The copy is written whole beside its place and renamed over it (QSaveFile),
// under a lock on the folder (QLockFile), so that two imports at the same
// moment leave one whole file, never a mixed one; the same bytes again are
// not rewritten, only made the newest file, so that by the folder's rule
// they beat every other file of their years.
//
// A file that cannot be added (its name, a refusal of the reader, built-in
// years only) leaves the folder as it was; one that cannot be stored (the
// folder cannot be made or written) is still shown for the run. Each such
// file gives one English line for stderr and one Japanese line for the
// message box, e.g. "f1.ics を読み込めませんでした: iCalendar のファイルではありません".
#pragma once

#include "seasons/season_file.h"

#include <QString>

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QWidget;

namespace toriv {

struct ImportProblem {
    std::string line; // "toriv: /home/u/Downloads/f1.ics: not an iCalendar file"
    QString message;  // "f1.ics を読み込めませんでした: iCalendar のファイルではありません"
};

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

// Every problem on a line of stderr.
void print_import_problems(const SeasonImport &import);

// One message box that lists every problem, until the user closes it;
// nothing without a problem.
void show_import_problems(const SeasonImport &import, QWidget *parent = nullptr);

} // namespace toriv
