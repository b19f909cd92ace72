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
        Session session;
        bool weekend;
        bool no_session; // other words, or unknown session words
    };
    // clang-format off
    const Case cases[] = {
        {"F1: Qualifying (Japanese Grand Prix)", "Japanese Grand Prix", Session::qualifying, false, false},
        {"FORMULA 1 LENOVO JAPANESE GRAND PRIX 2026 - Race", "LENOVO JAPANESE GRAND PRIX", Session::race, false, false},
        {"Monaco Grand Prix", "Monaco Grand Prix", Session::none, false, false},
        // Session words after the name, with or without brackets.
        {"日本GP フリー走行1", "日本GP", Session::practice1, false, false},
        {"日本GP 予選", "日本GP", Session::qualifying, false, false},
        {"日本GP 決勝", "日本GP", Session::race, false, false},
        {"日本GP (フリー走行2)", "日本GP", Session::practice2, false, false},
        {"日本GP フリー走行", "日本GP", Session::practice, false, false},
        {"日本GP スプリント予選", "日本GP", Session::sprint_qualifying, false, false},
        {"日本GP スプリント", "日本GP", Session::sprint, false, false},
        // The practice's number after its words or before them, FP3 at once.
        {"F1: Practice 3 (Japanese Grand Prix)", "Japanese Grand Prix", Session::practice3, false, false},
        {"F1: FP1 (Japanese Grand Prix)", "Japanese Grand Prix", Session::practice1, false, false},
        {"F1: 2. Freies Training (Großer Preis von Österreich)", "Großer Preis von Österreich", Session::practice2, false, false},
        {"F1: Free Practice (Japanese Grand Prix)", "Japanese Grand Prix", Session::practice, false, false},
        {"F1: Practice 12 (Japanese Grand Prix)", "Japanese Grand Prix", Session::practice, false, false},
        {"F1: Sprint Qualifying (Chinese Grand Prix)", "Chinese Grand Prix", Session::sprint_qualifying, false, false},
        {"F1: Sprint Shootout (Chinese Grand Prix)", "Chinese Grand Prix", Session::sprint_qualifying, false, false},
        {"Japanese Grand Prix Qualifying", "Japanese Grand Prix", Session::qualifying, false, false},
        {"Grand Prix de Monaco", "Grand Prix de Monaco", Session::none, false, false},
        // The weekend.
        {"Japanese Grand Prix - Race Weekend", "Japanese Grand Prix", Session::none, true, false},
        {"日本GP 週末", "日本GP", Session::none, true, false},
        // Events that are no session win over the session words they hold.
        {"Japanese Grand Prix - Drivers' Press Conference", "Japanese Grand Prix", Session::none, false, true},
        {"F1: Pre-Race Show (Japanese Grand Prix)", "Japanese Grand Prix", Session::none, false, true},
        {"Japanese Grand Prix - Course walk", "Japanese Grand Prix", Session::none, false, true},
        {"F1: Fan Forum (Japanese Grand Prix)", "Japanese Grand Prix", Session::none, false, true},
        {"F1: Kwalifikacje (Grand Prix Austrii)", "Grand Prix Austrii", Session::none, false, true},
        // The session before the name, and what stands before it all.
        {"F1 FP1 Japanese Grand Prix", "Japanese Grand Prix", Session::practice1, false, false},
        {"Sprint Qualifying Japanese Grand Prix", "Japanese Grand Prix", Session::sprint_qualifying, false, false},
        {"フリー走行2 日本GP", "日本GP", Session::practice2, false, false},
        {"FP3 | Japanese Grand Prix", "Japanese Grand Prix", Session::practice3, false, false},
        {"F1 第１２戦 日本GP 予選", "日本GP", Session::qualifying, false, false},
        {"2026 F1日本グランプリ 決勝", "日本グランプリ", Session::race, false, false},
        {"Rd 3 - Japanese Grand Prix - Race", "Japanese Grand Prix", Session::race, false, false},
        // A status or a place in brackets at the end is left out.
        {"Japanese Grand Prix - Race (TBC) [Suzuka]", "Japanese Grand Prix", Session::race, false, false},
        {"Sakhir Grand Prix (Bahrain)", "Sakhir Grand Prix", Session::none, false, false},
        {"F1: Race (Sakhir Grand Prix (Bahrain))", "Sakhir Grand Prix", Session::race, false, false},
        {"Grand Prix de Monaco (Monte Carlo) 2026", "Grand Prix de Monaco", Session::none, false, false},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.summary);
        const Summary s = read_summary(c.summary);
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(s.session, c.session);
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
    EXPECT_EQ(qualifying->session, Session::sprint_qualifying);
    // Each part the UID's form knows, the practice's number with it.
    for (const auto &[part, session] :
         {std::pair{"fp1", Session::practice1}, std::pair{"fp2", Session::practice2},
          std::pair{"fp3", Session::practice3}, std::pair{"sprint", Session::sprint},
          std::pair{"qualifying", Session::qualifying}, std::pair{"gp", Session::race}}) {
        SCOPED_TRACE(part);
        const auto parts = uid_parts(std::string("x#GP17_2026_") + part);
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->session, session);
    }
    const auto unknown = uid_parts("x#GP03_2026_presser");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->session, Session::none);
    EXPECT_TRUE(unknown->other);
    EXPECT_FALSE(uid_parts("x#GP03_2026_gp")->other);
    EXPECT_FALSE(uid_parts("http://2026.example.org/#L1_2026"));
    EXPECT_FALSE(uid_parts("XGP17_2026_gp"));
}

} // namespace
} // namespace toriv
