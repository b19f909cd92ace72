// The user's view of the subscriptions on disk: the list (no password, no
// query value, the years of each copy), unsubscribing by address or number
// (record and copy both gone), the month the window moves to once a first
// copy lands, and the record written owner-only.
#include "feeds/feed_url.h"
#include "feeds/subscriptions.h"
#include "seasons/season_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

class Subscriptions : public testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("toriv-subscriptions-" + std::to_string(::getpid()));
        fs::remove_all(root);
        record = root / "config" / "feeds.txt";
        folder = root / "seasons";
        fs::create_directories(folder);
        for (const char *url : {"https://ann:secret@example.org/f1.ics?token=abc", "https://example.net/f1.ics"}) {
            toriv::Subscription feed;
            feed.url = url;
            feed.copy = toriv::feed_copy_name(url);
            feed.last_success = sys_days(year(2026) / 12 / 13) + 9h;
            ASSERT_TRUE(toriv::change_feed_record(record, [&](auto &feeds) { feeds.push_back(feed); }));
            fs::copy_file(fs::path(TORIV_SEASON_FILES) / "utc_2026.ics", folder / feed.copy);
        }
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root, record, folder;
};

TEST_F(Subscriptions, TheListHidesKeysAndNamesTheYears)
{
    EXPECT_EQ(toriv::list_subscriptions(record, folder),
              "1  https://ann@example.org/f1.ics?token=…  last updated 2026-12-13 09:00 UTC  2026\n"
              "2  https://example.net/f1.ics  last updated 2026-12-13 09:00 UTC  2026\n");
    EXPECT_EQ(fs::status(record).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(toriv::list_subscriptions(root / "none.txt", root / "no folder"), "No subscriptions.\n");
}

// A fetch killed between storing a copy and recording it leaves a copy that
// no record line names: listed as not subscribed, never silently kept.
TEST_F(Subscriptions, ACopyWithNoRecordLineIsListedAsNotSubscribed)
{
    const std::string unrecorded = toriv::feed_copy_name("https://example.net/f1.ics");
    ASSERT_TRUE(toriv::change_feed_record(record, [](auto &feeds) { feeds.pop_back(); }));
    EXPECT_EQ(toriv::list_subscriptions(record, folder),
              "1  https://ann@example.org/f1.ics?token=…  last updated 2026-12-13 09:00 UTC  2026\n"
              "-  " +
                  unrecorded + "  not subscribed (no record line names it)  2026\n");
    // By name: feed-7e8f… before feed-f4ee….
    EXPECT_EQ(toriv::list_subscriptions(root / "none.txt", folder),
              "-  feed-7e8fc82fc40aa158.ics  not subscribed (no record line names it)  2026\n"
              "-  feed-f4eec098b2701d71.ics  not subscribed (no record line names it)  2026\n");
}

// The list takes an unchanged copy from the season cache, as the window
// read it, instead of reading it again: a cache that says the copy holds
// 2030 is believed while the copy stays as it was, and not once it changes.
TEST_F(Subscriptions, TheListReadsUnchangedCopiesFromTheCache)
{
    const fs::path copy = folder / toriv::feed_copy_name("https://example.net/f1.ics");
    const fs::path cache = root / "cache/seasons.cache";
    struct stat st { };
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    const toriv::FileIdentity identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                                       static_cast<std::uint64_t>(st.st_size),
                                       st.st_mtim.tv_sec * 1'000'000'000 + st.st_mtim.tv_nsec,
                                       st.st_ctim.tv_sec * 1'000'000'000 + st.st_ctim.tv_nsec};
    toriv::SeasonFile in_2030;
    in_2030.grands_prix.push_back({"Japanese Grand Prix", {}});
    for (int day = 4; day <= 6; ++day) {
        toriv::SessionStart start;
        start.civil = year(2030) / 10 / day;
        in_2030.grands_prix.back().sessions.push_back(
            {start, day == 6 ? toriv::Session::race : toriv::Session::qualifying});
    }
    fs::create_directories(cache.parent_path());
    std::ofstream(cache, std::ios::binary) << toriv::format_season_cache({{copy.string(), {identity, in_2030}}});
    EXPECT_EQ(toriv::list_subscriptions(record, folder, cache),
              "1  https://ann@example.org/f1.ics?token=…  last updated 2026-12-13 09:00 UTC  2026\n"
              "2  https://example.net/f1.ics  last updated 2026-12-13 09:00 UTC  2030\n");
    fs::last_write_time(copy, fs::last_write_time(copy) - std::chrono::hours(1));
    EXPECT_EQ(toriv::list_subscriptions(record, folder, cache),
              "1  https://ann@example.org/f1.ics?token=…  last updated 2026-12-13 09:00 UTC  2026\n"
              "2  https://example.net/f1.ics  last updated 2026-12-13 09:00 UTC  2026\n");
}

TEST_F(Subscriptions, UnsubscribingRemovesTheRecordAndTheCopy)
{
    struct Case {
        const char *which;
        bool ok;
        const char *gone; // the address whose copy is gone, or none
    };
    // clang-format off
    const Case cases[] = {
        {"3",                                  false, nullptr},
        {"0",                                  false, nullptr},
        {"webcal://example.com/f1.ics",        false, nullptr},
        {"webcal://Example.NET/f1.ics",        true,  "https://example.net/f1.ics"},
        {"1",                                  true,  "https://ann:secret@example.org/f1.ics?token=abc"},
        {"1",                                  false, nullptr},
    };
    // clang-format on
    std::size_t left = 2;
    for (const Case &c : cases) {
        const auto done = toriv::unsubscribe(c.which, record, folder);
        EXPECT_EQ(done.ok, c.ok) << c.which << ": " << done.line;
        EXPECT_EQ(done.line.find("secret"), std::string::npos) << done.line;
        EXPECT_EQ(done.line.find("abc"), std::string::npos) << done.line;
        if (c.gone) {
            --left;
            EXPECT_FALSE(fs::exists(folder / toriv::feed_copy_name(c.gone))) << c.which;
        }
        EXPECT_EQ(toriv::read_feed_record(record).size(), left) << c.which;
    }
}

TEST_F(Subscriptions, TheWindowMovesToTheNextGrandPrixOfTheCopy)
{
    EXPECT_EQ(toriv::feed_next_month("webcal://example.net/f1.ics", folder, year(2026) / 4 / 1), year(2026) / 5);
    EXPECT_EQ(toriv::feed_next_month("https://example.net/f1.ics", folder, year(2026) / 5 / 4), year(2026) / 5);
    EXPECT_EQ(toriv::feed_next_month("https://example.net/f1.ics", folder, year(2027) / 1 / 1), std::nullopt);
    EXPECT_EQ(toriv::feed_next_month("https://example.com/none.ics", folder, year(2026) / 4 / 1), std::nullopt);
}

} // namespace
