// Where ichi.txt lives, and reading and replacing it on disk.
//
// The file stands in the program's own folder when that folder is the user's
// own: not one of the system's folders (/usr/..., /bin, /opt/...), owned by
// the user who runs the program, and writable. Otherwise (an installed copy,
// also when root runs it, or a copy in someone else's folder) it goes to the
// user's configuration folder for the program; when that is not usable
// (HOME unset gives "/.config/toriv") there is no file at all: the window
// opens at its design-time place and keeps nothing.
//
// Example: /home/ann/src/toriv/build/dev run by ann keeps
// /home/ann/src/toriv/build/dev/ichi.txt; /usr/bin run by ann keeps
// /home/ann/.config/toriv/ichi.txt, and run by root /root/.config/toriv/ichi.txt.
//
// A write replaces the whole file at once (files/whole_file.h), so a crash
// or a full disk never leaves it empty or cut short. A symbolic link at the
// path is followed to the file it names, which is replaced in its own
// folder: the link stays, and its target's mode is never changed. A link to
// what is not a regular file (a folder, a device, a named pipe, a socket)
// is never written through: the write fails and leaves both as they were.
#pragma once

#include "position_format.h"

#include <QString>

#include <optional>
#include <system_error>

#include <sys/types.h>

namespace toriv {

inline constexpr char position_file_name[] = "ichi.txt";

// The file to read and write for user: in program_dir when that folder is the
// user's own and can take the file, else in config_dir (created on the first
// write) when that is an absolute folder below the top of the file system,
// else none (an empty path).
QString choose_position_file(const QString &program_dir, const QString &config_dir, uid_t user);

// The same for the user running the program (the effective user).
QString choose_position_file(const QString &program_dir, const QString &config_dir);

// The place stored at path, or nothing when the file is missing, unreadable
// or malformed, or path is empty. Reads only the head of the file.
std::optional<PlaceTwips> read_position_file(const QString &path);

// Replaces the file at path; false when it could not be written or path is
// empty, in which case nothing on disk changes and why (when given) says
// what failed.
bool write_position_file(const QString &path, PlaceTwips place, std::error_code *why = nullptr);

} // namespace toriv
