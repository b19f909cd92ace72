// The program's command line: "toriv [--] [FILE]...", with Qt's own options
// (-platform NAME, -display NAME, ...) left to Qt.
//
// Files are taken apart from Qt's options before the application exists,
// so that they are added even where no display can be opened, and Qt never
// takes a file's name for one of its options.
//
// Example: "toriv -platform xcb f1.ics -- -odd.ics" gives the files f1.ics
// and -odd.ics, and leaves "toriv -platform xcb" to Qt.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace toriv {

struct CommandLine {
    bool help = false;
    std::vector<std::filesystem::path> files;
    // The program's name and Qt's options, as QApplication takes them:
    // count() arguments, then a null pointer.
    std::vector<char *> qt_arguments;
    int count() const { return static_cast<int>(qt_arguments.size()) - 1; }
};

CommandLine read_command_line(int argc, char *argv[]);

// What --help prints.
std::string usage();

} // namespace toriv
