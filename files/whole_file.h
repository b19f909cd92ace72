// Writing a file whole: what stands at the path afterwards is the old file
// or the new one, complete, whatever fails (a full disk, a quota, an I/O
// error, a crash, a kill), and a write that did not complete says so.
//
// The bytes go to a temporary file beside the path, ".<name>.toriv-XXXXXX"
// (six letters or digits), hidden and never taken for a season file or a
// user's own; every write(2) is checked, a short one continued; the file is
// flushed to the disk (fsync) and closed, both checked; only then is it
// renamed over the path. A symbolic link at the path is replaced by the
// file, never written through, and its target is left as it was, bytes and
// mode. The temporary file is locked (flock) while it is written, so that
// the leftovers of a write that was killed can be told from a write under
// way and removed by the next write of the same path (remove_leftovers()).
//
// Example: write_whole_file("/home/ann/.config/toriv/feeds.txt", text,
// FileMode::owner_only) on a full disk returns no_space_on_device, and
// feeds.txt is the file it was.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace toriv {

enum class FileMode {
    usual,      // 0666 less the umask, as any new file
    owner_only, // 0600 from the start: it may hold a key
};

// Replaces path by bytes; an empty error_code when done. The folder must
// exist.
std::error_code write_whole_file(const std::filesystem::path &path, std::string_view bytes,
                                 FileMode mode = FileMode::usual);

// Removes from folder the files that is_leftover accepts by their name and
// that no live write holds: the temporary files of writes that ended before
// their rename. Gives how many went.
int remove_leftovers(const std::filesystem::path &folder,
                     const std::function<bool(std::string_view file_name)> &is_leftover);

// The name a temporary file of write_whole_file() was for: "2026.ics" for
// ".2026.ics.toriv-Ab3dE9"; empty for any other name.
std::string_view leftover_of(std::string_view file_name);

} // namespace toriv
