// One rule for the user's folders, and every part of the program asking it:
// the season folder, the season cache, the subscription record and the
// position file of an installed copy all stand in the folders user_folders()
// gives, and where it gives none (HOME=/, a service, a container) none of
// them is made anywhere, never under /.local, /.config or /.cache.
#include "feeds/feed_lock.h"
#include "feeds/feed_record_file.h"
#include "files/user_folders.h"
#include "reminderplan/reminder_files.h"
#include "seasons/season_folder_store.h"
#include "seasons/season_library.h"
#include "window/position_store.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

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

// Every folder the program makes in the user's folders is the user's alone
// (0700, as XDG asks), whatever the umask lets others see, and so is each
// missing folder on the way to it.
TEST(UserFolders, MadeForTheUserAlone)
{
    const char *const season = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\n"
                               "UID:1@test\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:20261009\r\n"
                               "DTEND;VALUE=DATE:20261012\r\nSUMMARY:Japanese Grand Prix\r\nEND:VEVENT\r\n"
                               "END:VCALENDAR\r\n";
    struct Maker {
        const char *name;
        std::function<bool(const fs::path &)> make; // makes what it keeps below the folder given
    };
    const Maker makers[] = {
        {"a season stored",
         [season](const fs::path &top) {
             return store_in_season_folder(season, top / "a/b", "2026.ics", StoredRank::newest).outcome ==
                    SeasonStored::Outcome::written;
         }},
        {"the season cache",
         [season](const fs::path &top) {
             fs::create_directories(top / "seasons");
             std::ofstream(top / "seasons/2026.ics") << season;
             SeasonLibrary({top / "seasons"}, top / "a/b/seasons.cache", {}).load();
             return fs::exists(top / "a/b/seasons.cache");
         }},
        {"the subscription record",
         [](const fs::path &top) { return change_feed_record(top / "a/b/feeds.txt", [](auto &) {}); }},
        {"a feed's lock", [](const fs::path &top) { return bool(lock_feed(top / "a/b/feeds.txt", "f.ics", {})); }},
        {"the reminders' files",
         [](const fs::path &top) { return !write_small_file(top / "a/b/reminders.conf", "minutes=30\n"); }},
        {"the position file",
         [](const fs::path &top) {
             return write_position_file(QFile::decodeName((top / "a/b/ichi.txt").c_str()), {15, 30});
         }},
    };
    const fs::path top = fs::temp_directory_path() / ("user_folders_test." + std::to_string(::getpid()));
    const mode_t umask_before = ::umask(022);
    for (const Maker &maker : makers) {
        SCOPED_TRACE(maker.name);
        fs::remove_all(top);
        fs::create_directories(top);
        EXPECT_TRUE(maker.make(top));
        for (const fs::path &made : {top / "a", top / "a/b"}) {
            struct stat st { };
            ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
            EXPECT_EQ(st.st_mode & 07777, 0700u) << made;
        }
    }
    ::umask(umask_before);
    fs::remove_all(top);
}

} // namespace
} // namespace toriv
