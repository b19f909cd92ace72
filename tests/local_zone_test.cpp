// The local zone followed while the process runs, as the reminders'
// companion does at each wake-up: the zone changes under the process (the
// zone file that TZ names is replaced, TZ itself unchanged, as a new
// /etc/localtime is), and the seasons and the reminders' words made after
// follow_local_zone() speak the new zone. The machine's own zone is never
// touched: TZ names a link in a temporary folder.
#include "reminderplan/reminder_plan.h"
#include "seasons/local_zone.h"
#include "seasons/seasons.h"
#include "tests/lib/time_zone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace toriv {
namespace {

using namespace std::chrono;
namespace fs = std::filesystem;

const fs::path zoneinfo = "/usr/share/zoneinfo";

class LocalZoneTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(zoneinfo / "Asia/Tokyo") || !fs::exists(zoneinfo / "Europe/London"))
            GTEST_SKIP() << "no tzdata in " << zoneinfo << " (package tzdata)";
        std::string pattern = (fs::temp_directory_path() / "toriv-zone-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        link_to("Asia/Tokyo");
        tz_ = ":" + (folder_ / "localtime").string();
        zone_.emplace(tz_.c_str());
    }
    void TearDown() override
    {
        zone_.reset();
        if (!folder_.empty())
            fs::remove_all(folder_);
    }
    // Replaces the link whole, as a desktop's time settings replace
    // /etc/localtime.
    void link_to(const char *zone)
    {
        fs::create_symlink(zoneinfo / zone, folder_ / "localtime.new");
        fs::rename(folder_ / "localtime.new", folder_ / "localtime");
    }

    fs::path folder_;
    std::string tz_;
    std::optional<tests::Zone> zone_;
};

FileGrandPrix japan()
{
    FileGrandPrix gp{"Japanese Grand Prix", {}};
    const sys_seconds race = sys_days{2026y / March / 29} + hours{5};
    gp.sessions.push_back({SessionStart{false, {}, 2026y / March / 28, true, hours{15}}, Session::qualifying});
    gp.sessions.push_back({SessionStart{true, race, {}, false, {}}, Session::race});
    return gp;
}

// Planned in Tokyo, the zone then moved to London under the process: the
// zoned race keeps its instant and takes London's day and words; the
// floating qualifying is placed at 15:00 in London.
TEST_F(LocalZoneTest, SeasonsAndWordsFollowTheZoneFileReplaced)
{
    follow_local_zone();
    const SeasonFile file{{japan()}, {}, {}};
    const Seasons tokyo = Seasons::from_files(std::span(&file, 1));
    const std::vector<PlannedSession> planned = planned_sessions(tokyo);
    ASSERT_EQ(planned.size(), 2u);
    EXPECT_EQ(planned[0].start, sys_days{2026y / March / 28} + hours{6});
    EXPECT_EQ(reminder_text(planned[1], planned[1].start - minutes{30}, process_zone_offset).body,
              "日本ＧＰ　決勝 14:00");
    EXPECT_FALSE(follow_local_zone()) << "nothing changed";

    link_to("Europe/London");
    EXPECT_TRUE(follow_local_zone());
    ASSERT_NE(std::getenv("TZ"), nullptr);
    EXPECT_EQ(std::getenv("TZ"), tz_) << "TZ is put back as it was";
    EXPECT_FALSE(follow_local_zone());

    // The race at 05:00Z is at 06:00 in London (summer time from 01:00Z).
    EXPECT_EQ(reminder_text(planned[1], planned[1].start - minutes{30}, process_zone_offset).body,
              "日本ＧＰ　決勝 06:00");
    const Seasons london = Seasons::from_files(std::span(&file, 1));
    EXPECT_EQ(london.kind_on(sys_days{2026y / March / 29}), DayKind::race);
    const std::vector<PlannedSession> again = planned_sessions(london);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].start, sys_days{2026y / March / 28} + hours{15}) << "GMT until the 29th";
    EXPECT_EQ(reminder_text(again[0], again[0].start - minutes{30}, process_zone_offset),
              (NotificationText{"予選まであと30分", "日本ＧＰ　予選 15:00"}));
}

// Another value of TZ is another zone; unset, TZ stays unset, for the
// programs the process starts.
TEST_F(LocalZoneTest, TzChangedOrUnsetIsFollowedAndKept)
{
    follow_local_zone();
    {
        const tests::Zone london(":Europe/London");
        EXPECT_TRUE(follow_local_zone());
        EXPECT_EQ(process_zone_offset(sys_days{2026y / July / 1}), hours{1});
    }
    EXPECT_TRUE(follow_local_zone());
    EXPECT_EQ(process_zone_offset(sys_days{2026y / July / 1}), hours{9});
    unsetenv("TZ");
    EXPECT_TRUE(follow_local_zone());
    EXPECT_EQ(std::getenv("TZ"), nullptr);
}

} // namespace
} // namespace toriv
