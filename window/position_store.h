// Where ichi.txt lives, and reading and replacing it on disk.
//
// The file stands in the program's own folder while that folder can be
// written; a system-wide install keeps it in the user's configuration folder
// for the program instead. A write replaces the whole file at once (a
// temporary file renamed over the old one), so a crash or a full disk never
// leaves it empty or cut short.
#pragma once

#include "position_format.h"

#include <QString>

#include <optional>

namespace toriv {

inline constexpr char position_file_name[] = "ichi.txt";

// The file to read and write: in program_dir when that folder can be written,
// else in config_dir (created on the first write).
QString choose_position_file(const QString &program_dir, const QString &config_dir);

// The place stored at path, or nothing when the file is missing, unreadable
// or malformed. Reads only the head of the file.
std::optional<PlaceTwips> read_position_file(const QString &path);

// Replaces the file at path; false when it could not be written, in which
// case any previous file is left as it was.
bool write_position_file(const QString &path, PlaceTwips place);

} // namespace toriv
