// The program's command line: "toriv [--] [FILE|URL]...", --help, --version,
// --subscriptions, --unsubscribe URL|N, and Qt's own options (-platform
// NAME, -display NAME, ...) left to Qt.
//
// An argument is an address only when it starts with "scheme://" (see
// feeds/feed_url.h): a file:// address is taken as the file it names, any
// other is a feed to subscribe to; "f1:2026.ics" stays a file.
//
// Files are taken apart from Qt's options before the application exists,
// so that they are added even where no display can be opened, and Qt never
// takes a file's name for one of its options. Any other option is refused
// before anything is read or stored: Qt would pass it over in silence.
//
// Example: "toriv -platform xcb f1.ics -- -odd.ics" gives the files f1.ics
// and -odd.ics, and leaves "toriv -platform xcb" to Qt; "toriv -x f1.ics"
// is refused for "-x".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace toriv {

struct CommandLine {
    enum class Action : std::uint8_t {
        run,
        help,
        version,
        refuse,
        subscriptions,
        unsubscribe,
        reminders,
        next,
        bad_value
    };
    Action action = Action::run;
    // For refuse: the first option that is neither the program's nor Qt's.
    std::string unknown_option;
    std::vector<std::filesystem::path> files;
    // Feed addresses, as given.
    std::vector<std::string> urls;
    // For unsubscribe: the address or number in the list.
    std::string unsubscribe;
    // For reminders: the value, none to show the state. For bad_value: the
    // option and the value refused.
    std::optional<std::string> reminders;
    std::string bad_value;
    // For next: a JSON array rather than a line.
    bool json = false;
    // The program's name and Qt's options, as QApplication takes them:
    // count() arguments, then a null pointer.
    std::vector<char *> qt_arguments;
    int count() const { return static_cast<int>(qt_arguments.size()) - 1; }
};

CommandLine read_command_line(int argc, char *argv[]);

// What --help prints, and what follows the refusal of an option.
std::string usage();

// What --version prints: "toriv 1.0.0", the project's version.
std::string version_line();

// Exit status after a refused option.
inline constexpr int usage_error_status = 2;

} // namespace toriv
