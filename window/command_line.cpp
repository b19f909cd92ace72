#include "command_line.h"

#include "seasons/season_library.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace toriv {

namespace {

// Qt's options that take the next argument as their value; Qt reads each
// with one dash or two.
constexpr std::array<std::string_view, 15> qt_options_with_value = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "geometry",
    "style",       "stylesheet",         "name",          "title",   "visual",
};

} // namespace

CommandLine read_command_line(int argc, char *argv[])
{
    CommandLine line;
    line.qt_arguments.push_back(argv[0]);
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!options || arg.empty() || arg[0] != '-' || arg == "-") {
            line.files.emplace_back(argv[i]);
        } else if (arg == "--") {
            options = false;
        } else if (arg == "-h" || arg == "--help" || arg == "-help") {
            line.help = true;
        } else {
            line.qt_arguments.push_back(argv[i]);
            const std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
            if (std::ranges::find(qt_options_with_value, name) != qt_options_with_value.end() && i + 1 < argc)
                line.qt_arguments.push_back(argv[++i]);
        }
    }
    line.qt_arguments.push_back(nullptr);
    return line;
}

std::string usage()
{
    const std::filesystem::path folder = user_season_folder();
    return "Usage: toriv [--] [FILE.ics]...\n"
           "Shows a month calendar that marks the Formula One race weekends.\n"
           "\n"
           "Each FILE is read as a season (iCalendar, as calendar sites publish it) and\n"
           "stored by the years it holds, as 2026.ics or 2025-2026.ics, in\n"
           "  " +
           (folder.empty() ? std::string("the season folder (none: neither XDG_DATA_HOME nor HOME is set)")
                           : folder.string()) +
           "\n"
           "replacing the stored file of the same years; the window then opens on the\n"
           "month of the next Grand Prix of those seasons. A file that cannot be added is\n"
           "named with the reason, on stderr and in a message box. Deleting a file from\n"
           "that folder removes its season; an open window follows the folder.\n"
           "\n"
           "  -h, --help  print this help and exit\n"
           "  --          every argument after it is a FILE\n"
           "Qt's own options, such as -platform and -display, are accepted too.\n";
}

} // namespace toriv
