// The reminders' plan as one table: sessions from season files (through the
// seasons' own precedence), the settings, "now", what was shown and the zone
// give the next reminders and their words, and, against what was planned
// before, the change notice.
#include "reminderplan/reminder_files.h"
#include "reminderplan/reminder_plan.h"
#include "seasons/seasons.h"
#include "tests/lib/time_zone.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toriv {
namespace {

using namespace std::chrono;

// Parses a UTC text for the tables; a bad text fails the current test through EXPECT_TRUE and
// yields the epoch, so the test goes on to report the rest.
sys_seconds utc(const char *text)
{
    const auto at = parse_utc(text);
    EXPECT_TRUE(at) << text;
    return at.value_or(sys_seconds{});
}

// One session of a table Grand Prix: its UTC start as text, and its kind.
struct At {
    const char *start;
    Session session;
};

// Builds a Grand Prix for a season file from UTC texts, keeping the sessions in the order given.
FileGrandPrix grand_prix(const char *name, std::vector<At> sessions)
{
    FileGrandPrix gp{name, {}};
    for (const At &at : sessions)
        gp.sessions.push_back({SessionStart{true, utc(at.start), {}, false, {}}, at.session});
    return gp;
}

// Wraps Grands Prix in a SeasonFile, the other two members left empty.
SeasonFile file(std::vector<FileGrandPrix> grands_prix)
{
    return SeasonFile{std::move(grands_prix), {}, {}};
}

using S = Session;

// clang-format off
const FileGrandPrix japan = grand_prix("Japanese Grand Prix", {
    {"2026-03-27T02:30:00Z", S::practice1}, {"2026-03-27T06:00:00Z", S::practice2},
    {"2026-03-28T02:30:00Z", S::practice3}, {"2026-03-28T06:00:00Z", S::qualifying},
    {"2026-03-29T05:00:00Z", S::race}});
// As japan but with qualifying an hour later (06:00 to 07:00 UTC); rows use it as either side of a
// move.
const FileGrandPrix japan_moved = grand_prix("Japanese Grand Prix", {
    {"2026-03-27T02:30:00Z", S::practice1}, {"2026-03-27T06:00:00Z", S::practice2},
    {"2026-03-28T02:30:00Z", S::practice3}, {"2026-03-28T07:00:00Z", S::qualifying},
    {"2026-03-29T05:00:00Z", S::race}});
// Only qualifying remains, so against japan the race reads as cancelled.
const FileGrandPrix japan_no_race = grand_prix("Japanese Grand Prix", {
    {"2026-03-28T06:00:00Z", S::qualifying}});
// Against japan a sprint is added and qualifying moves to the race day, giving a notice with two
// lines.
const FileGrandPrix japan_sprint = grand_prix("Japanese Grand Prix", {
    {"2026-03-28T03:00:00Z", S::sprint}, {"2026-03-29T02:00:00Z", S::qualifying},
    {"2026-03-29T05:00:00Z", S::race}});
// A user's own file, as a Japanese site names the Grand Prix.
const FileGrandPrix japan_users = grand_prix("日本GP", {
    {"2026-03-28T07:00:00Z", S::qualifying}, {"2026-03-29T05:00:00Z", S::race}});
// A sprint weekend with five distinct kinds, each to get its own words.
const FileGrandPrix china = grand_prix("Chinese Grand Prix", {
    {"2026-03-13T03:30:00Z", S::practice1}, {"2026-03-13T07:30:00Z", S::sprint_qualifying},
    {"2026-03-14T03:00:00Z", S::sprint}, {"2026-03-14T07:00:00Z", S::qualifying},
    {"2026-03-15T07:00:00Z", S::race}});
// Sprint and qualifying 20 minutes apart, inside one lead time.
const FileGrandPrix china_close = grand_prix("Chinese Grand Prix", {
    {"2026-03-14T03:00:00Z", S::sprint}, {"2026-03-14T03:20:00Z", S::qualifying}});
// A fan's own file with local times and no zone, and an all-day race.
FileGrandPrix floating_japan()
{
    // No UTC instant: qualifying is 15:00 local on its date, the race has a date alone, so
    // planning places them in the zone in force at the time.
    FileGrandPrix gp{"Japanese Grand Prix", {}};
    gp.sessions.push_back({SessionStart{false, {}, 2026y / March / 28, true, hours{15}}, S::qualifying});
    gp.sessions.push_back({SessionStart{false, {}, 2026y / March / 29, false, {}}, S::race});
    return gp;
}
// Britain changes to summer time at 01:00 UTC on 29 March 2026.
const FileGrandPrix britain = grand_prix("British Grand Prix", {
    {"2026-03-28T15:00:00Z", S::qualifying}, {"2026-03-29T14:00:00Z", S::race}});
// Three practices a feed does not number, one of them moved an hour.
const FileGrandPrix austria = grand_prix("Austrian Grand Prix", {
    {"2026-06-26T09:55:00Z", S::practice}, {"2026-06-26T11:55:00Z", S::practice},
    {"2026-06-27T07:55:00Z", S::practice}, {"2026-06-27T12:00:00Z", S::qualifying}});
// The second unnumbered practice moves an hour later; with no numbers, only order within the
// weekend tells which one moved.
const FileGrandPrix austria_moved = grand_prix("Austrian Grand Prix", {
    {"2026-06-26T09:55:00Z", S::practice}, {"2026-06-26T12:55:00Z", S::practice},
    {"2026-06-27T07:55:00Z", S::practice}, {"2026-06-27T12:00:00Z", S::qualifying}});
// A double header a feed names alike, a week apart.
const FileGrandPrix styria_first = grand_prix("Styrian Grand Prix", {
    {"2026-07-04T14:00:00Z", S::qualifying}, {"2026-07-05T13:00:00Z", S::race}});
// Named as styria_first, a week later; pairing by name alone would match the wrong weekends.
const FileGrandPrix styria_second = grand_prix("Styrian Grand Prix", {
    {"2026-07-11T14:00:00Z", S::qualifying}, {"2026-07-12T13:00:00Z", S::race}});
// A user's own December weekend for a Grand Prix the shipped season has in March.
const FileGrandPrix japan_december = grand_prix("日本GP", {
    {"2026-12-12T06:00:00Z", S::qualifying}, {"2026-12-13T05:00:00Z", S::race}});
// A name with a line break, as a feed's SUMMARY can hold.
const FileGrandPrix nowhere = grand_prix("Grand Prix\nof\tNowhere", {{"2026-08-01T14:00:00Z", S::qualifying}});
// The same name, qualifying an hour later, so the change notice carries a name with a newline and
// a tab.
const FileGrandPrix nowhere_moved = grand_prix("Grand Prix\nof\tNowhere", {{"2026-08-01T15:00:00Z", S::qualifying}});
// clang-format on

// A shipped season: four Grands Prix make it the base of its year.
SeasonFile shipped(const FileGrandPrix &third)
{
    // Four Grands Prix in one file; by the comment above, that makes it the base season of its
    // year, which a user's file placed first can override.
    return file({grand_prix("Australian Grand Prix", {{"2026-03-08T04:00:00Z", S::race}}),
                 grand_prix("Chinese Grand Prix", {{"2026-03-15T07:00:00Z", S::race}}), third,
                 grand_prix("Bahrain Grand Prix", {{"2026-04-12T15:00:00Z", S::race}})});
}

// One expected reminder: the instant it is shown, and its summary and body as the show zone writes
// them.
struct Shown {
    const char *at;
    const char *summary;
    const char *body;
};

// On, 30 minutes ahead, main kinds only; the rows show practice left out under
// ReminderKinds::main.
constexpr ReminderSettings main30{true, minutes{30}, ReminderKinds::main};

// One table row: files, settings and state go in, and the first reminders and the change notice
// are expected out.
struct Row {
    const char *name;
    std::vector<SeasonFile> files; // the winning file first
    ReminderSettings settings;
    // The instant plan_reminders is run at, as UTC text.
    const char *now;
    const char *last_shown; // nullptr: none
    // plan_zone is set while sessions are planned, so floating times are placed in it; show_zone
    // is set while the words are made, so their clock times follow it.
    const char *plan_zone;
    const char *show_zone;
    std::vector<Shown> first; // the first reminders, in order, as shown at their instants
    // Against the week planned at planned_at from `before`: the change
    // notice's body ("" for none).
    std::vector<SeasonFile> before = {};
    // When set, a week plan is made at this instant from before and compared with the sessions;
    // nullptr skips the change check.
    const char *planned_at = nullptr;
    // The expected change notice body; the empty string also stands for no changes.
    const char *changes = "";
    bool every = false; // first holds every reminder to come
    // Reminders put off (「5分後」): until when, and their session's start and kind.
    struct Snoozed {
        // Instants as UTC text, parsed in the loop into a Snooze.
        const char *until, *start;
        Session session;
    };
    std::vector<Snoozed> snoozed = {};
};

// clang-format off
const Row rows[] = {
    {"30 minutes before the main sessions", {file({japan})}, main30, "2026-03-26T00:00:00Z", nullptr,
     "Asia/Tokyo", "Asia/Tokyo",
     {{"2026-03-28T05:30:00Z", "予選まであと30分", "日本ＧＰ　予選 15:00"},
      {"2026-03-29T04:30:00Z", "決勝まであと30分", "日本ＧＰ　決勝 14:00"}}},
    {"90 minutes before every session, practice too", {file({japan})}, {true, minutes{90}, ReminderKinds::all},
     "2026-03-26T00:00:00Z", nullptr, "Asia/Tokyo", "Asia/Tokyo",
     {{"2026-03-27T01:00:00Z", "フリー走行1まであと1時間30分", "日本ＧＰ　フリー走行1 11:30"},
      {"2026-03-27T04:30:00Z", "フリー走行2まであと1時間30分", "日本ＧＰ　フリー走行2 15:00"},
      {"2026-03-28T01:00:00Z", "フリー走行3まであと1時間30分", "日本ＧＰ　フリー走行3 11:30"},
      {"2026-03-28T04:30:00Z", "予選まであと1時間30分", "日本ＧＰ　予選 15:00"}}},
    {"a day ahead, the date is given", {file({japan})}, {true, minutes{1440}, ReminderKinds::main},
     "2026-03-26T00:00:00Z", nullptr, "Asia/Tokyo", "Asia/Tokyo",
     {{"2026-03-27T06:00:00Z", "予選まであと24時間", "日本ＧＰ　予選 3/28(土) 15:00"},
      {"2026-03-28T05:00:00Z", "決勝まであと24時間", "日本ＧＰ　決勝 3/29(日) 14:00"}}},
    {"a sprint weekend", {file({china})}, main30, "2026-03-12T00:00:00Z", nullptr, "Asia/Shanghai", "Asia/Shanghai",
     {{"2026-03-13T07:00:00Z", "スプリント予選まであと30分", "中国ＧＰ　スプリント予選 15:30"},
      {"2026-03-14T02:30:00Z", "スプリントまであと30分", "中国ＧＰ　スプリント 11:00"},
      {"2026-03-14T06:30:00Z", "予選まであと30分", "中国ＧＰ　予選 15:00"},
      {"2026-03-15T06:30:00Z", "決勝まであと30分", "中国ＧＰ　決勝 15:00"}}},
    {"two sessions within one lead time, each at its own time", {file({china_close})}, main30,
     "2026-03-14T00:00:00Z", nullptr, "Asia/Shanghai", "Asia/Shanghai",
     {{"2026-03-14T02:30:00Z", "スプリントまであと30分", "中国ＧＰ　スプリント 11:00"},
      {"2026-03-14T02:50:00Z", "予選まであと30分", "中国ＧＰ　予選 11:20"}}},
    {"late, before its session starts: shown at once", {file({japan})}, main30, "2026-03-28T05:50:20Z",
     "2026-03-27T05:30:00Z", "Asia/Tokyo", "Asia/Tokyo",
     {{"2026-03-28T05:50:20Z", "予選まであと10分", "日本ＧＰ　予選 15:00"},
      {"2026-03-29T04:30:00Z", "決勝まであと30分", "日本ＧＰ　決勝 14:00"}}},
    {"late, after its session started: dropped", {file({japan})}, main30, "2026-03-28T06:05:00Z",
     "2026-03-27T05:30:00Z", "Asia/Tokyo", "Asia/Tokyo",
     {{"2026-03-29T04:30:00Z", "決勝まであと30分", "日本ＧＰ　決勝 14:00"}}},
    {"already shown: not again after a restart", {file({japan})}, main30, "2026-03-28T05:40:00Z",
     "2026-03-28T05:30:00Z", "Asia/Tokyo", "Asia/Tokyo",
     {{"2026-03-29T04:30:00Z", "決勝まであと30分", "日本ＧＰ　決勝 14:00"}}},
    {"across the change to summer time", {file({britain})}, main30, "2026-03-28T00:00:00Z", nullptr,
     "Europe/London", "Europe/London",
     {{"2026-03-28T14:30:00Z", "予選まであと30分", "イギリスＧＰ　予選 15:00"},
      {"2026-03-29T13:30:00Z", "決勝まであと30分", "イギリスＧＰ　決勝 15:00"}}},
    {"the zone changed between plan and notice: the words follow", {file({japan})}, main30,
     "2026-03-26T00:00:00Z", nullptr, "Asia/Tokyo", "Europe/London",
     {{"2026-03-28T05:30:00Z", "予選まであと30分", "日本ＧＰ　予選 06:00"},
      {"2026-03-29T04:30:00Z", "決勝まであと30分", "日本ＧＰ　決勝 06:00"}},
     {file({japan_moved})}, "2026-03-25T00:00:00Z", "日本ＧＰ　予選の時刻が変わりました 07:00 → 06:00"},
    {"a floating time is placed in the zone of the plan; an all-day race has no time to be early for",
     {file({floating_japan()})}, main30, "2026-03-26T00:00:00Z", nullptr, "Asia/Tokyo", "Asia/Tokyo",
     {{"2026-03-28T05:30:00Z", "予選まであと30分", "日本ＧＰ　予選 15:00"}}, {}, nullptr, "", true},
    {"a floating time planned again in another zone moves with it", {file({floating_japan()})}, main30,
     "2026-03-26T00:00:00Z", nullptr, "Europe/London", "Europe/London",
     {{"2026-03-28T14:30:00Z", "予選まであと30分", "日本ＧＰ　予選 15:00"}}, {}, nullptr, "", true},
    {"moved: the new time only, and a notice", {file({japan_moved})}, main30, "2026-03-26T00:00:00Z", nullptr,
     "Asia/Tokyo", "Asia/Tokyo",
     {{"2026-03-28T06:30:00Z", "予選まであと30分", "日本ＧＰ　予選 16:00"},
      {"2026-03-29T04:30:00Z", "決勝まであと30分", "日本ＧＰ　決勝 14:00"}},
     {file({japan})}, "2026-03-25T00:00:00Z", "日本ＧＰ　予選の時刻が変わりました 15:00 → 16:00"},
    {"cancelled: no reminder, and a notice", {file({japan_no_race})}, main30, "2026-03-26T00:00:00Z", nullptr,
     "Asia/Tokyo", "Asia/Tokyo",
     {{"2026-03-28T05:30:00Z", "予選まであと30分", "日本ＧＰ　予選 15:00"}},
     {file({japan})}, "2026-03-25T00:00:00Z", "日本ＧＰ　決勝が中止になりました"},
    {"a sprint added and qualifying moved to another day", {file({japan_sprint})}, main30,
     "2026-03-26T00:00:00Z", nullptr, "Asia/Tokyo", "Asia/Tokyo",
     {{"2026-03-28T02:30:00Z", "スプリントまであと30分", "日本ＧＰ　スプリント 12:00"}},
     {file({japan})}, "2026-03-25T00:00:00Z",
     "日本ＧＰ　スプリントが追加されました 3/28(土) 12:00\n"
     "日本ＧＰ　予選の時刻が変わりました 3/28(土) 15:00 → 3/29(日) 11:00"},
    {"practice moved while only the main sessions are chosen: no notice", {file({japan_moved})}, main30,
     "2026-03-26T00:00:00Z", nullptr, "Asia/Tokyo", "Asia/Tokyo",
     {{"2026-03-28T06:30:00Z", "予選まであと30分", "日本ＧＰ　予選 16:00"}},
     {file({grand_prix("Japanese Grand Prix", {
         {"2026-03-27T03:30:00Z", S::practice1}, {"2026-03-28T07:00:00Z", S::qualifying},
         {"2026-03-29T05:00:00Z", S::race}})})}, "2026-03-25T00:00:00Z", ""},
    {"a session beyond the last plan's week is not news", {file({japan})}, main30, "2026-03-26T00:00:00Z", nullptr,
     "Asia/Tokyo", "Asia/Tokyo",
     {{"2026-03-28T05:30:00Z", "予選まであと30分", "日本ＧＰ　予選 15:00"}},
     {file({})}, "2026-03-20T00:00:00Z", ""},
    {"a user's file moves a shipped session", {file({japan_users}), shipped(japan)}, main30,
     "2026-03-26T00:00:00Z", nullptr, "Asia/Tokyo", "Asia/Tokyo",
     {{"2026-03-28T06:30:00Z", "予選まであと30分", "日本ＧＰ　予選 16:00"},
      {"2026-03-29T04:30:00Z", "決勝まであと30分", "日本ＧＰ　決勝 14:00"}},
     {shipped(japan)}, "2026-03-25T00:00:00Z", "日本ＧＰ　予選の時刻が変わりました 15:00 → 16:00"},
    {"put off five minutes: shown again then", {file({japan})}, main30, "2026-03-28T05:31:00Z",
     "2026-03-28T05:30:00Z", "Asia/Tokyo", "Asia/Tokyo",
     {{"2026-03-28T05:35:00Z", "予選まであと25分", "日本ＧＰ　予選 15:00"},
      {"2026-03-29T04:30:00Z", "決勝まであと30分", "日本ＧＰ　決勝 14:00"}},
     {}, nullptr, "", true, {{"2026-03-28T05:35:00Z", "2026-03-28T06:00:00Z", S::qualifying}}},
    {"put off until its session's start, woken then: it starts", {file({japan})}, main30, "2026-03-28T06:00:00Z",
     "2026-03-28T05:30:00Z", "Asia/Tokyo", "Asia/Tokyo",
     {{"2026-03-28T06:00:00Z", "予選が始まります", "日本ＧＰ　予選 15:00"}},
     {}, nullptr, "", false, {{"2026-03-28T06:00:00Z", "2026-03-28T06:00:00Z", S::qualifying}}},
    {"put off until its session's start, the machine asleep through it: nothing", {file({japan})}, main30,
     "2026-03-28T06:02:00Z", "2026-03-28T05:30:00Z", "Asia/Tokyo", "Asia/Tokyo",
     {{"2026-03-29T04:30:00Z", "決勝まであと30分", "日本ＧＰ　決勝 14:00"}},
     {}, nullptr, "", true, {{"2026-03-28T06:00:00Z", "2026-03-28T06:00:00Z", S::qualifying}}},
    {"put off, then its session moved: the plan reminds of it, once", {file({japan_moved})}, main30,
     "2026-03-28T05:31:00Z", "2026-03-28T05:30:00Z", "Asia/Tokyo", "Asia/Tokyo",
     {{"2026-03-28T06:30:00Z", "予選まであと30分", "日本ＧＰ　予選 16:00"},
      {"2026-03-29T04:30:00Z", "決勝まであと30分", "日本ＧＰ　決勝 14:00"}},
     {}, nullptr, "", true, {{"2026-03-28T05:35:00Z", "2026-03-28T06:00:00Z", S::qualifying}}},
    {"unnumbered practices: the one moved is told, by its order in the weekend", {file({austria_moved})},
     {true, minutes{30}, ReminderKinds::all}, "2026-06-25T00:00:00Z", nullptr, "UTC", "UTC",
     {{"2026-06-26T09:25:00Z", "フリー走行まであと30分", "オーストリアＧＰ　フリー走行 09:55"}},
     {file({austria})}, "2026-06-24T00:00:00Z", "オーストリアＧＰ　フリー走行の時刻が変わりました 11:55 → 12:55"},
    {"a double header named alike: the weekend run is not the one moved", {file({styria_first, styria_second})},
     main30, "2026-07-10T00:00:00Z", nullptr, "UTC", "UTC",
     {{"2026-07-11T13:30:00Z", "予選まであと30分", "シュタイアーマルクＧＰ　予選 14:00"}},
     {file({styria_first, styria_second})}, "2026-07-09T00:00:00Z", ""},
    {"a user's file removed: its weekend is no longer in the calendar, not moved nine months back",
     {shipped(japan)}, main30, "2026-12-10T00:00:00Z", nullptr, "Asia/Tokyo", "Asia/Tokyo", {},
     {file({japan_december}), shipped(japan)}, "2026-12-09T00:00:00Z",
     "日本ＧＰ　予選がカレンダーからなくなりました\n日本ＧＰ　決勝がカレンダーからなくなりました"},
    {"a name with a line break: one line in the week's file and the words", {file({nowhere_moved})}, main30,
     "2026-07-30T00:00:00Z", nullptr, "UTC", "UTC",
     {{"2026-08-01T14:30:00Z", "予選まであと30分", "Grand Prix of Nowhere　予選 15:00"}},
     {file({nowhere})}, "2026-07-29T00:00:00Z", "Grand Prix of Nowhere　予選の時刻が変わりました 14:00 → 15:00"},
    {"off: nothing", {file({japan})}, {false, minutes{30}, ReminderKinds::main}, "2026-03-26T00:00:00Z", nullptr,
     "Asia/Tokyo", "Asia/Tokyo", {}},
};
// clang-format on

TEST(ReminderPlan, Table)
{
    // Each row runs through planning, reminders, words and changes in turn, under its own trace.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const sys_seconds now = utc(row.now);
        std::vector<PlannedSession> sessions;
        std::optional<WeekPlan> before;
        {
            // The Zone sets the process zone for its scope; planning happens inside it and it ends
            // before the words are made in show_zone.
            const tests::Zone zone(row.plan_zone);
            // from_files applies the seasons' precedence over the row's files, the first file
            // winning.
            sessions = planned_sessions(Seasons::from_files(row.files));
            if (row.planned_at) {
                // The old plan covers a week from planned_at; a session past that week is not
                // news, as one row expects.
                const WeekPlan planned =
                    week_plan(planned_sessions(Seasons::from_files(row.before)), utc(row.planned_at));
                // Through its file, as the companion keeps it.
                before = parse_week_plan(format_week_plan(planned));
                ASSERT_TRUE(before);
                // The stored form must give back an equal plan, so the change check sees what a
                // restart would read from the file.
                EXPECT_EQ(*before, planned);
            }
        }
        const std::optional<sys_seconds> last_shown =
            row.last_shown ? std::optional(utc(row.last_shown)) : std::nullopt;
        std::vector<Snooze> snoozed;
        for (const Row::Snoozed &s : row.snoozed)
            snoozed.push_back({utc(s.until), {utc(s.start), s.session, "日本ＧＰ"}});
        // A reminder due while nothing ran is shown at now if its session has not begun, and
        // dropped once it has: 05:30 missed, at 05:50:20 it says 10 minutes, rounded up.
        const std::vector<Reminder> reminders = plan_reminders(sessions, row.settings, now, last_shown, snoozed);

        // The words are made in show_zone: qualifying at 06:00 UTC reads 15:00 in Tokyo and 06:00
        // in London, and the race at 05:00 UTC reads 06:00 once London is on summer time.
        const tests::Zone zone(row.show_zone);
        // A row with no first reminders expects none at all.
        if (row.first.empty()) {
            EXPECT_TRUE(reminders.empty());
        }
        // every makes the list exact; otherwise the row names only the first reminders and more
        // may follow.
        if (row.every) {
            EXPECT_EQ(reminders.size(), row.first.size());
        }
        // ASSERT ends the test when too few reminders came, before the loop would index past their
        // end.
        ASSERT_GE(reminders.size(), row.first.size());
        for (std::size_t i = 0; i < row.first.size(); ++i) {
            SCOPED_TRACE(row.first[i].at);
            EXPECT_EQ(format_utc(reminders[i].at), row.first[i].at);
            // Worked: lead 30, qualifying 06:00 UTC, Tokyo +9, so the reminder comes at 05:30 UTC
            // and the body says 15:00.
            const NotificationText text = reminder_text(reminders[i].session, reminders[i].at, process_zone_offset);
            EXPECT_EQ(text.summary, row.first[i].summary);
            EXPECT_EQ(text.body, row.first[i].body);
            // No 「5分後」 once it starts: it would only come back at once.
            EXPECT_EQ(snooze_offered(reminders[i].session, reminders[i].at),
                      std::string_view(row.first[i].summary).find("まであと") != std::string_view::npos);
        }
        if (before) {
            // schedule_changes weighs the stored plan against current sessions, settings and now;
            // a moved practice gives no notice while only main kinds are chosen.
            const auto changes = schedule_changes(*before, sessions, row.settings, now);
            // An empty change list compares as the empty string; several changes are joined one to
            // a line, as the sprint row shows.
            EXPECT_EQ(changes.empty() ? std::string() : change_text(changes, process_zone_offset).body, row.changes);
        }
    }
}

// A snoozed reminder comes back five minutes later, never after its session
// starts; --next's line counts days, then hours, then minutes.
TEST(ReminderPlan, SnoozeAndNextLine)
{
    // Every case here runs in Tokyo, nine hours ahead of UTC.
    const tests::Zone zone("Asia/Tokyo");
    const PlannedSession qualifying{utc("2026-03-28T06:00:00Z"), S::qualifying, "日本ＧＰ"};
    struct Case {
        const char *now, *snoozed, *line;
    };
    // clang-format off
    const Case cases[] = {
        {"2026-03-24T05:00:00Z", "2026-03-24T05:05:00Z", "日本ＧＰ　予選 3/28(土) 15:00　あと4日"},
        {"2026-03-28T01:00:00Z", "2026-03-28T01:05:00Z", "日本ＧＰ　予選 3/28(土) 15:00　あと5時間"},
        {"2026-03-28T05:57:30Z", "2026-03-28T06:00:00Z", "日本ＧＰ　予選 3/28(土) 15:00　あと3分"},
        // Rounded up to the minute as the reminder is: 「予選まであと1時間」.
        {"2026-03-28T05:00:02Z", "2026-03-28T05:05:02Z", "日本ＧＰ　予選 3/28(土) 15:00　あと1時間"},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now);
        // Five minutes after now, capped at the start: 05:57:30 plus five is 06:02:30, past the
        // 06:00 start, so 06:00.
        EXPECT_EQ(format_utc(snoozed_until(qualifying, utc(c.now))), c.snoozed);
        // The largest whole unit is used: four days and an hour ahead gives あと4日, five hours gives
        // あと5時間, and two and a half minutes rounds up to あと3分.
        EXPECT_EQ(next_session_line(qualifying, utc(c.now), process_zone_offset), c.line);
    }
    // At 59 minutes 58 seconds before, rounding up gives 60 minutes, written as 1時間.
    EXPECT_EQ(reminder_text(qualifying, utc("2026-03-28T05:00:02Z"), process_zone_offset).summary,
              "予選まであと1時間");
    // Put off until its start, the reminder says so.
    EXPECT_EQ(reminder_text(qualifying, qualifying.start, process_zone_offset),
              (NotificationText{"予選が始まります", "日本ＧＰ　予選 15:00"}));
}

// A notification's body is text: a feed's Grand Prix named with markup
// shows as written, never bold and never a link.
TEST(ReminderPlan, BodyEscapedForMarkup)
{
    // Ampersand and angle brackets become entities, while double quotes stay as written.
    EXPECT_EQ(
        markup_escaped("Rock & Roll <b>Bold</b> <a href=\"https://example.org/\">link</a>　予選 15:00"),
        "Rock &amp; Roll &lt;b&gt;Bold&lt;/b&gt; &lt;a href=\"https://example.org/\"&gt;link&lt;/a&gt;　予選 15:00");
    // An entity already in a name is escaped again, so it shows literally; the newline and the
    // full-width space pass through unchanged.
    EXPECT_EQ(markup_escaped("日本ＧＰ　予選 15:00\nA &amp; B"), "日本ＧＰ　予選 15:00\nA &amp;amp; B");
}

// The small files: damaged state texts are refused whole, so that the
// caller falls back and writes them again; the settings are read as a
// person writes them, a line not understood named; the texts written read
// back.
TEST(ReminderFiles, DamagedTextsAreRefused)
{
    // Off, 60 minutes, all kinds; written and read back it must come out equal.
    const ReminderSettings hour{false, minutes{60}, ReminderKinds::all};
    EXPECT_EQ(parse_reminder_settings(format_reminder_settings(hour)).settings, hour);
    // As a person writes them: spaces, case, a byte order mark, comments.
    for (const char *written : {"minutes=5\r\n", " minutes = 5 \n", "MINUTES=5\nSessions = ALL\n",
                                "\xEF\xBB\xBFminutes=5\n; a comment\n", "\tminutes\t=\t5\r\n# sessions=all\n"}) {
        SCOPED_TRACE(written);
        const ParsedSettings parsed = parse_reminder_settings(written);
        // Keys and values match regardless of case and surrounding spaces, and lines starting with
        // # or ; are comments, so the commented sessions=all leaves kinds main.
        EXPECT_EQ(parsed.settings.lead, minutes{5});
        EXPECT_EQ(parsed.settings.kinds, std::string_view(written).find("ALL") != std::string_view::npos
                                             ? ReminderKinds::all
                                             : ReminderKinds::main);
        EXPECT_TRUE(parsed.not_understood.empty());
    }
    // A line not understood: its default, and the line named.
    struct NotUnderstood {
        const char *text, *named;
    };
    // A refused line is named by its number, comment lines counted, and its text as written; 0 and
    // 1441 fall outside the 1 to 1440 minutes accepted.
    for (const NotUnderstood c : {NotUnderstood{"minutes=0\n", "line 1: minutes=0"},
                                  {"minutes=1441\n", "line 1: minutes=1441"},
                                  {"minutes=30x\n", "line 1: minutes=30x"},
                                  {"minutes=\n", "line 1: minutes="},
                                  {"sessions=some\n", "line 1: sessions=some"},
                                  {"# x\nlead=30\n", "line 2: lead=30"},
                                  {"minutes 30\n", "line 1: minutes 30"},
                                  {"\xff\xfe", "line 1: \xff\xfe"}}) {
        SCOPED_TRACE(c.text);
        const ParsedSettings parsed = parse_reminder_settings(c.text);
        // A refused line leaves the settings at their default values.
        EXPECT_EQ(parsed.settings, ReminderSettings{});
        EXPECT_EQ(parsed.not_understood, std::vector<std::string>{c.named});
    }
    // A change rewrites the line it changes and keeps the others.
    EXPECT_EQ(updated_reminder_settings("\xEF\xBB\xBF# mine\r\n Minutes = 10 \r\nsound=on\r\n", hour),
              "\xEF\xBB\xBF# mine\r\nminutes=60\r\nsound=on\r\nsessions=all\n");
    // With no file yet, the update writes what format_reminder_settings writes.
    EXPECT_EQ(updated_reminder_settings("", hour), format_reminder_settings(hour));
    // The last-shown state is one UTC instant ended by a newline.
    EXPECT_EQ(parse_reminded("2026-03-28T05:30:00Z\n"), utc("2026-03-28T05:30:00Z"));
    // Refused whole: empty, no final newline, an impossible day, a space for T, hour 24, and
    // words.
    for (const char *damaged : {"", "2026-03-28T05:30:00Z", "2026-02-30T05:30:00Z\n", "2026-03-28 05:30:00Z\n",
                                "2026-03-28T24:00:00Z\n", "yesterday\n"}) {
        SCOPED_TRACE(damaged);
        EXPECT_FALSE(parse_reminded(damaged));
    }
    // A week plan starts with a made line; a session line needs a known kind (quali is refused)
    // and a Grand Prix name after it.
    for (const char *damaged : {"", "made 2026-03-28T05:30:00Z", "made x\n",
                                "made 2026-03-28T05:30:00Z\n2026-03-28T06:00:00Z quali 日本ＧＰ\n",
                                "made 2026-03-28T05:30:00Z\n2026-03-28T06:00:00Z qualifying\n"}) {
        SCOPED_TRACE(damaged);
        EXPECT_FALSE(parse_week_plan(damaged));
    }
}

// "toriv --reminders VALUE": the values taken, what they change, and the
// values refused (usage and exit status 2).
TEST(ReminderFiles, RemindersRequests)
{
    // Stored settings are off, 10 minutes, all kinds, so each case shows which fields a request
    // changes.
    const ReminderSettings stored{false, minutes{10}, ReminderKinds::all};
    struct Case {
        const char *value;
        const char *state; // after the request, from `stored`
    };
    // on sets 30 minutes and keeps the kinds; a number sets the lead; main and all set the kinds
    // and keep 10 minutes; each turns reminders on, and off changes only that.
    const Case cases[] = {
        {"on", "reminders on: 30 minutes before every session, free practice too\n"},
        {"1", "reminders on: 1 minute before every session, free practice too\n"},
        {"1440", "reminders on: 1440 minutes before every session, free practice too\n"},
        {"main", "reminders on: 10 minutes before qualifying, sprint qualifying, sprint and race\n"},
        {"all", "reminders on: 10 minutes before every session, free practice too\n"},
        {"off", "reminders off\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const auto request = parse_reminders_request(c.value);
        ASSERT_TRUE(request);
        EXPECT_EQ(reminders_state_line(requested_settings(stored, *request)), c.state);
    }
    // Refused: empty, out of range, a unit, other case, signs, a leading space, and a number far
    // past 1440.
    for (const char *bad : {"", "0", "1441", "30m", "ON", "-5", "+5", " 5", "99999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse_reminders_request(bad));
    }
}

// The autostart entry's Exec key for unusual folders, quoted as the Desktop
// Entry specification has it; what it cannot hold is refused with why.
TEST(ReminderFiles, AutostartExecQuoted)
{
    struct Case {
        const char *path, *exec; // nullptr: refused
    };
    // clang-format off
    const Case cases[] = {
        {"/usr/libexec/toriv/toriv-remind", "\"/usr/libexec/toriv/toriv-remind\""},
        {"/home/ann/my bin/toriv-remind", "\"/home/ann/my bin/toriv-remind\""},
        {"/home/ann/pct%d/toriv-remind", "\"/home/ann/pct%%d/toriv-remind\""},
        {"/home/ann/back\\slash/toriv-remind", "\"/home/ann/back\\\\\\\\slash/toriv-remind\""},
        {"/home/ann/\"q\" $HOME `x`/toriv-remind", "\"/home/ann/\\\\\"q\\\\\" \\\\$HOME \\\\`x\\\\`/toriv-remind\""},
        {"/home/ann/ビルド/toriv-remind", "\"/home/ann/ビルド/toriv-remind\""},
        {"/home/ann/tab\there/toriv-remind", nullptr},
        {"/home/ann/line\nbreak/toriv-remind", nullptr},
        {"/home/ann/latin1-\xe9/toriv-remind", nullptr},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        std::string why;
        // The value is in double quotes; % becomes %%, and a backslash, quote, dollar or backquote
        // gets a backslash that the file's string escaping doubles, so one backslash becomes four.
        const auto exec = autostart_exec(c.path, why);
        EXPECT_EQ(exec.value_or("(refused)"), c.exec ? c.exec : "(refused)");
        // why is filled exactly when the path is refused: a tab, a line break, or a byte the entry
        // cannot hold.
        EXPECT_EQ(why.empty(), c.exec != nullptr) << why;
        // autostart_entry refuses the same paths and, when built, holds the Exec line exactly as
        // autostart_exec gave it.
        const auto entry = autostart_entry(c.path, why);
        EXPECT_EQ(entry.has_value(), c.exec != nullptr);
        if (entry) {
            EXPECT_NE(entry->find("\nExec=" + *exec + "\n"), std::string::npos);
        }
    }
}

// "toriv --next --json": the next sessions with their UTC and local times,
// a name that needs escaping escaped, nothing already started.
TEST(ReminderFiles, NextSessionsJson)
{
    // Three sessions; the last argument, 1 or 5, caps how many are listed.
    const std::vector<PlannedSession> sessions{
        {utc("2026-03-28T06:00:00Z"), S::qualifying, "日本ＧＰ"},
        {utc("2026-03-29T05:00:00Z"), S::race, "a \"quoted\\ name\n"},
        {utc("2026-03-30T05:00:00Z"), S::race, "beyond the count"},
    };
    // Returns nine hours for any instant, so local times are UTC plus nine.
    const auto tokyo = [](sys_seconds) { return seconds{9 * 3600}; };
    // now equals the qualifying start and qualifying is left out, so a session starting at now
    // counts as started; quote, backslash and newline in the next name are escaped.
    EXPECT_EQ(next_sessions_json(sessions, utc("2026-03-28T06:00:00Z"), tokyo, 1),
              "[\n  {\"grand_prix\": \"a \\\"quoted\\\\ name\\u000a\", \"session\": \"race\", \"name\": \"決勝\", "
              "\"utc\": \"2026-03-29T05:00:00Z\", \"local\": \"2026-03-29T14:00:00+09:00\"}\n]\n");
    // A negative half-hour offset is written -02:30: 06:00 UTC minus 2 hours 30 is 03:30.
    const auto newfoundland = [](sys_seconds) { return -seconds{2 * 3600 + 1800}; };
    EXPECT_EQ(next_sessions_json(sessions, utc("2026-03-27T00:00:00Z"), newfoundland, 1),
              "[\n  {\"grand_prix\": \"日本ＧＰ\", \"session\": \"qualifying\", \"name\": \"予選\", "
              "\"utc\": \"2026-03-28T06:00:00Z\", \"local\": \"2026-03-28T03:30:00-02:30\"}\n]\n");
    // Past every start, the list is empty and written as [] and a newline.
    EXPECT_EQ(next_sessions_json(sessions, utc("2026-04-01T00:00:00Z"), tokyo, 5), "[]\n");
}

} // namespace
} // namespace toriv
