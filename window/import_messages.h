// What an import tells the user: one English line on stderr and one
// Japanese line in a message box for each file that could not be added, or
// was added with events left out.
//
// The box is plain text: a file named "a<b>.ics" is shown as it is named.
//
// Example: a file "f1.ics" that is not iCalendar gives the line
// "toriv: /home/u/Downloads/f1.ics: not an iCalendar file" and the message
// "f1.ics を読み込めませんでした: iCalendar のファイルではありません".
#pragma once

#include "seasons/season_file.h"
#include "seasons/season_folder_store.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>

class QWidget;

namespace toriv {

struct ImportProblem {
    std::string line; // "toriv: /home/u/Downloads/f1.ics: not an iCalendar file"
    QString message;  // "f1.ics を読み込めませんでした: iCalendar のファイルではありません"
};

// A file that could not be added, for the reason given; the events skipped
// say what emptied a file of its Grands Prix.
ImportProblem refused_problem(const std::filesystem::path &file, const Reason &reason, const Skipped &skipped = {});

// A usable file the folder could not take (folder empty: there is none),
// shown for this run only.
ImportProblem not_stored_problem(const std::filesystem::path &file, const std::filesystem::path &folder,
                                 const SeasonStored &stored);

// A file added with events left out; nothing to say when none was.
std::optional<ImportProblem> skipped_problem(const std::filesystem::path &file, const SeasonFile &read);

// Every problem on a line of stderr.
void print_import_problems(std::span<const ImportProblem> problems);

// One message box that lists every problem, until the user closes it;
// nothing without a problem.
void show_import_problems(std::span<const ImportProblem> problems, QWidget *parent = nullptr);

} // namespace toriv
