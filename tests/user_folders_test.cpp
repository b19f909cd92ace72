// One rule for the user's folders, and every part of the program asking it:
// the season folder, the season cache, the subscription record and the
// position file of an installed copy all stand in the folders user_folders()
// gives, and where it gives none (HOME=/, a service, a container) none of
// them is made anywhere, never under /.local, /.config or /.cache.
#include "feeds/feed_record_file.h"
#include "files/user_folders.h"
#include "reminderplan/reminder_files.h"
#include "seasons/season_library.h"
#include "window/position_store.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace toriv {
namespace {

namespace fs = std::filesystem;

void set(const char *variable, const char *value)
{
    if (value)
        setenv(variable, value, 1);
    else
        unsetenv(variable);
}

TEST(UserFolders, OneRuleForEveryPart)
{
    struct Case {
        const char *name;
        const char *home, *data_home, *config_home, *cache_home;
        fs::path data, config, cache; // empty: none
    };
    // clang-format off
    const Case cases[] = {
        {"defaults", "/home/ann", nullptr, nullptr, nullptr,
         "/home/ann/.local/share/toriv", "/home/ann/.config/toriv", "/home/ann/.cache/toriv"},
        {"a trailing slash", "/home/ann/", nullptr, nullptr, nullptr,
         "/home/ann/.local/share/toriv", "/home/ann/.config/toriv", "/home/ann/.cache/toriv"},
        {"XDG folders", "/home/ann", "/d", "/c", "/k", "/d/toriv", "/c/toriv", "/k/toriv"},
        {"relative XDG folders ignored", "/home/ann", "d", "c", "k",
         "/home/ann/.local/share/toriv", "/home/ann/.config/toriv", "/home/ann/.cache/toriv"},
        {"HOME=/", "/", nullptr, nullptr, nullptr, {}, {}, {}},
        {"HOME=//", "//", nullptr, nullptr, nullptr, {}, {}, {}},
        {"HOME unset", nullptr, nullptr, nullptr, nullptr, {}, {}, {}},
        {"HOME relative", "home/ann", nullptr, nullptr, nullptr, {}, {}, {}},
        {"HOME=/ with XDG folders", "/", "/srv/d", "/srv/c", "/srv/k", "/srv/d/toriv", "/srv/c/toriv", "/srv/k/toriv"},
        {"XDG folders at the top ignored", "/", "/", "/", "/", {}, {}, {}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set("HOME", c.home);
        set("XDG_DATA_HOME", c.data_home);
        set("XDG_CONFIG_HOME", c.config_home);
        set("XDG_CACHE_HOME", c.cache_home);
        set("XDG_STATE_HOME", nullptr);
        const UserFolders folders = user_folders();
        EXPECT_EQ(folders.data, c.data);
        EXPECT_EQ(folders.config, c.config);
        EXPECT_EQ(folders.cache, c.cache);
        // Every part asks the same rule.
        EXPECT_EQ(user_season_folder(), c.data.empty() ? fs::path() : c.data / "seasons");
        EXPECT_EQ(default_season_cache(), c.cache.empty() ? fs::path() : c.cache / "seasons.cache");
        EXPECT_EQ(feed_record_file(), c.config.empty() ? fs::path() : c.config / "feeds.txt");
        const QString position =
            choose_position_file(QStringLiteral("/usr/bin"), QFile::decodeName(folders.config.c_str()));
        EXPECT_EQ(position.toStdString(), c.config.empty() ? std::string() : (c.config / "ichi.txt").string());
        // The reminders' settings beside the record, their autostart entry in
        // the desktop's folder beside the program's own, their state below
        // the same home.
        EXPECT_EQ(reminder_settings_file(), c.config.empty() ? fs::path() : c.config / "reminders.conf");
        EXPECT_EQ(autostart_entry_file(),
                  c.config.empty() ? fs::path() : c.config.parent_path() / "autostart" / "toriv-remind.desktop");
        const bool home =
            c.home && c.home[0] == '/' && std::string_view(c.home).find_first_not_of('/') != std::string_view::npos;
        EXPECT_EQ(reminded_file(),
                  home ? fs::path(c.home).lexically_normal() / ".local/state/toriv/reminded" : fs::path());
    }
    set("HOME", "/home/ann");
    set("XDG_STATE_HOME", "/s");
    EXPECT_EQ(reminded_file(), "/s/toriv/reminded");
    set("XDG_STATE_HOME", "relative");
    EXPECT_EQ(reminded_file(), "/home/ann/.local/state/toriv/reminded");
    set("XDG_STATE_HOME", nullptr);
}

} // namespace
} // namespace toriv
