// Reading a file in the user's folders without being stopped by what stands
// there.
//
// Only a regular file is opened: a FIFO would block the open until a writer
// came, a device could act on being opened. The path is looked at first, the
// file is opened non-blocking (so that a FIFO put there in between does not
// wait either) and then checked to be the very file looked at. A symbolic
// link is followed to what it names.
//
// Example: with feeds.txt a FIFO, read_regular_file("…/feeds.txt", n) gives
// at once outcome not_regular and no bytes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

namespace toriv {

struct RegularFile {
    enum class Outcome {
        read,        // bytes holds the file, or its first max_bytes
        missing,     // nothing at the path
        not_regular, // a FIFO, a device, a folder, a socket
        failed,      // error says why (permissions, I/O)
    };
    Outcome outcome = Outcome::missing;
    std::string bytes;
    std::error_code error;
    bool whole = true; // false: the file holds more than max_bytes
    // not_regular: a regular file was looked at, and something else stood at
    // the path by the time it was opened.
    bool replaced = false;
};

// The error of a file that is not a regular one where one is wanted: "not
// a regular file".
std::error_code not_regular_file_error();

// The file at path, up to max_bytes of it.
RegularFile read_regular_file(const std::filesystem::path &path, std::size_t max_bytes);

} // namespace toriv
