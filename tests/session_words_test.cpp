// A summary's words and a UID's parts as plain text, without libical: which
// Grand Prix and which session they name, the weekend, or an event that is
// no session.
#include "seasons/session_words.h"

#include <gtest/gtest.h>

#include <string_view>

namespace toriv {
namespace {

TEST(SessionWords, Summaries)
{
    struct Case {
        std::string_view summary;
        std::string_view name;
        DayKind kind;
        bool weekend;
        bool no_session; // other words, or unknown session words
    };
    // clang-format off
    const Case cases[] = {
        {"F1: Qualifying (Japanese Grand Prix)", "Japanese Grand Prix", DayKind::qualifying, false, false},
        {"FORMULA 1 LENOVO JAPANESE GRAND PRIX 2026 - Race", "LENOVO JAPANESE GRAND PRIX", DayKind::race, false, false},
        {"Monaco Grand Prix", "Monaco Grand Prix", DayKind::none, false, false},
        // Session words after the name, with or without brackets.
        {"日本GP フリー走行1", "日本GP", DayKind::free_practice, false, false},
        {"日本GP 予選", "日本GP", DayKind::qualifying, false, false},
        {"日本GP 決勝", "日本GP", DayKind::race, false, false},
        {"日本GP (フリー走行2)", "日本GP", DayKind::free_practice, false, false},
        {"Japanese Grand Prix Qualifying", "Japanese Grand Prix", DayKind::qualifying, false, false},
        {"Grand Prix de Monaco", "Grand Prix de Monaco", DayKind::none, false, false},
        // The weekend.
        {"Japanese Grand Prix - Race Weekend", "Japanese Grand Prix", DayKind::none, true, false},
        {"日本GP 週末", "日本GP", DayKind::none, true, false},
        // Events that are no session win over the session words they hold.
        {"Japanese Grand Prix - Drivers' Press Conference", "Japanese Grand Prix", DayKind::none, false, true},
        {"F1: Pre-Race Show (Japanese Grand Prix)", "Japanese Grand Prix", DayKind::none, false, true},
        {"Japanese Grand Prix - Course walk", "Japanese Grand Prix", DayKind::none, false, true},
        {"F1: Fan Forum (Japanese Grand Prix)", "Japanese Grand Prix", DayKind::none, false, true},
        {"F1: Kwalifikacje (Grand Prix Austrii)", "Grand Prix Austrii", DayKind::none, false, true},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.summary);
        const Summary s = read_summary(c.summary);
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.weekend, c.weekend);
        EXPECT_EQ(s.unknown_session || s.other, c.no_session);
        EXPECT_TRUE(names_grand_prix(s.name));
    }
}

TEST(SessionWords, UidParts)
{
    const auto qualifying = uid_parts("http://2026.example.org/#GP17_2026_sprintQualifying");
    ASSERT_TRUE(qualifying);
    EXPECT_EQ(qualifying->grand_prix, "GP17_2026");
    EXPECT_EQ(qualifying->kind, DayKind::qualifying);
    const auto unknown = uid_parts("x#GP03_2026_presser");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->kind, DayKind::none);
    EXPECT_FALSE(uid_parts("http://2026.example.org/#L1_2026"));
    EXPECT_FALSE(uid_parts("XGP17_2026_gp"));
}

} // namespace
} // namespace toriv
