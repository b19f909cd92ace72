/*
 * Splits the program's arguments into its own action, season files, feed addresses and the options
 * left to Qt, in one pass over argv, and writes the help and version texts. Options are matched by
 * name after one or two leading dashes, so "-help" and "--help" both ask for help. The first of
 * help, version, subscriptions, unsubscribe, reminders or next sets the action and later ones are
 * passed over. A refused option or reminders value stops the pass at once, so nothing after it is
 * read. read_command_line() leaves qt_arguments ready for QApplication: the program's name, Qt's
 * options, then a null pointer.
 */
#include "command_line.h"

#include "feeds/feed_url.h"
#include "files/user_folders.h"
#include "reminderplan/reminder_files.h"
#include "seasons/season_library.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace toriv {

namespace {

// Qt's own options, as QApplication, QGuiApplication and the X11 platform
// read them; Qt takes each with one dash or two.
// clang-format off
// Those that take the next argument as their value:
constexpr std::array<std::string_view, 17> qt_options_with_value = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "display", "geometry", "icon", "style", "stylesheet", "name", "title",
    "visual", "qmljsdebugger",
};
// Those that stand alone, or carry their value after "=":
constexpr std::array<std::string_view, 7> qt_flags = {
    "reverse", "testability", "widgetcount", "qdevel", "qdebug", "nograb", "dograb",
};
// Matched by prefix, so "-style=fusion" and "--stylesheet=a.qss" are each passed to Qt as one
// argument.
constexpr std::array<std::string_view, 3> qt_options_with_equals = {"style=", "stylesheet=", "qmljsdebugger="};
// clang-format on

bool qt_option_alone(std::string_view name)
{
    // An exact name from qt_flags, or one of the "name=" forms; "-style" alone is not matched here
    // but by qt_options_with_value.
    return std::ranges::find(qt_flags, name) != qt_flags.end() ||
           std::ranges::any_of(qt_options_with_equals, [name](std::string_view o) { return name.starts_with(o); });
}

} // namespace

CommandLine read_command_line(int argc, char *argv[])
{
    using Action = CommandLine::Action;
    CommandLine line;
    // Qt reads the program's name from the first argument, as it would from argv.
    line.qt_arguments.push_back(argv[0]);
    bool options = true;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (options && is_url_argument(arg)) {
            const FeedAddress address = feed_address(arg);
            if (address.kind == FeedAddress::Kind::local_file)
                line.files.emplace_back(address.local_path);
            else
                line.urls.emplace_back(arg); // toriv-fetch says why when it is refused
            continue;
        }
        // After "--", a word without a dash, an empty argument or a lone "-" is a file name.
        if (!options || arg.empty() || arg[0] != '-' || arg == "-") {
            line.files.emplace_back(argv[i]);
            continue;
        }
        if (arg == "--") {
            options = false;
            continue;
        }
        // Strips "--" or "-": "--platform" and "-platform" both give "platform".
        const std::string_view name = arg.substr(arg.starts_with("--") ? 2 : 1);
        // Only "-h" is the short form: "--h" gives the name "h", which is refused further down.
        if (arg == "-h" || name == "help") {
            if (line.action == Action::run)
                line.action = Action::help;
        } else if (name == "version") {
            if (line.action == Action::run)
                line.action = Action::version;
        } else if (name == "subscriptions") {
            if (line.action == Action::run)
                line.action = Action::subscriptions;
        } else if (name == "unsubscribe" && i + 1 < argc) {
            if (line.action == Action::run) {
                line.action = Action::unsubscribe;
                line.unsubscribe = argv[i + 1];
            }
            // The address or number is consumed even when an earlier action won, so it is never
            // read as a file.
            ++i;
        } else if (name == "reminders" || name.starts_with("reminders=")) {
            // The value is the next argument unless that is an option.
            std::optional<std::string> value;
            // "reminders" has nine letters, so a longer name is "reminders=VALUE" and substr(10)
            // skips the "=": "--reminders=45" gives "45".
            if (name.size() > 9)
                value = std::string(name.substr(10));
            else if (i + 1 < argc && argv[i + 1][0] != '-')
                value = argv[++i];
            // The value was still consumed above, so a second --reminders never leaves its value
            // behind as a file.
            if (line.action != Action::run)
                continue;
            // Only a given value is checked: "--reminders" alone stays valid and shows the state.
            if (value && !parse_reminders_request(*value)) {
                line.action = Action::bad_value;
                line.bad_value = "--reminders " + *value;
                break;
            }
            line.action = Action::reminders;
            line.reminders = value;
        } else if (name == "next") {
            if (line.action == Action::run)
                line.action = Action::next;
        } else if (name == "json") {
            // Only remembered here: whether it is allowed depends on the action, known after the
            // whole pass.
            json = true;
        } else if (std::ranges::find(qt_options_with_value, name) != qt_options_with_value.end()) {
            // The option and its value go to Qt together; as the last argument, the option goes
            // alone.
            line.qt_arguments.push_back(argv[i]);
            if (i + 1 < argc)
                line.qt_arguments.push_back(argv[++i]);
        } else if (qt_option_alone(name)) {
            line.qt_arguments.push_back(argv[i]);
        } else {
            // Ends the pass: files after an unknown option are never collected.
            line.action = Action::refuse;
            line.unknown_option = arg;
            break;
        }
    }
    // "--json" only qualifies --next; with any other action it is refused as if unknown, unless an
    // earlier refusal or bad value already stands.
    if (json && line.action == Action::next) {
        line.json = true;
    } else if (json && line.action != Action::refuse && line.action != Action::bad_value) {
        line.action = Action::refuse;
        line.unknown_option = "--json";
    }
    // Closes the list as QApplication's argv must be; count() leaves this entry out.
    line.qt_arguments.push_back(nullptr);
    return line;
}

std::string usage()
{
    // Where no season folder can be found, the help names the reason instead of a path.
    const std::filesystem::path folder = user_season_folder();
    return "Usage: toriv [--] [FILE.ics | URL]...\n"
           "       toriv --subscriptions | --unsubscribe URL|N\n"
           "       toriv --reminders [on | off | all | main | MINUTES]\n"
           "       toriv --next [--json]\n"
           "       toriv --help | --version\n"
           "Shows a month calendar that marks the Formula One race weekends.\n"
           "\n"
           "Each FILE is read as a season (iCalendar, as calendar sites publish it) and\n"
           "stored by the years it holds, as 2026.ics or 2025-2026.ics, in\n"
           "  " +
           (folder.empty()
                ? std::string("the season folder (none: ") + no_user_folder_reason(&UserFolders::data) + ")"
                : folder.string()) +
           "\n"
           "replacing the stored file of the same years; the window then opens on the\n"
           "month of the next Grand Prix of those seasons. A file that cannot be added is\n"
           "named with the reason, on stderr and in a message box. Deleting a file from\n"
           "that folder removes its season; an open window follows the folder.\n"
           "\n"
           "Each URL (webcal://, webcals:// or https://) is a season feed to subscribe to:\n"
           "it is fetched over HTTPS once the window shows, stored in that folder, and\n"
           "fetched again while a window is open, as often as the feed asks (every 12\n"
           "hours by default). Plain http:// and other schemes are refused; a file://\n"
           "URL is the file it names. Deleting a feed's copy ends its subscription.\n"
           "\n"

           "  -h, --help  print this help and exit\n"
           "  --version   print the program's name and version and exit\n"
           "  --          every argument after it is a FILE\n"
           "  --subscriptions\n"
           "              list the feeds, numbered, and exit\n"
           "  --unsubscribe URL|N\n"
           "              remove that feed and its copy, and exit\n"
           "  --reminders [on | off | all | main | MINUTES]\n"
           "              notify before each session: on (30 minutes before\n"
           "              qualifying, sprint qualifying, sprint and race), MINUTES\n"
           "              (1 to 1440) before, all (free practice too) or main\n"
           "              sessions only, or off; alone, print the state and exit\n"
           "  --next [--json]\n"
           "              print the next session (as JSON, the next few) and exit;\n"
           "              exit status 1 when no later session is known\n"
           "Qt's own options, such as -platform and -display, are accepted too; any\n"
           "other option is refused with this text and exit status 2.\n";
}

std::string version_line()
{
    // TORIV_VERSION is a string literal joined to the others at compile time.
    return "toriv " TORIV_VERSION "\n";
}

} // namespace toriv
