// The reasons as codes: each with an English and a Japanese text, details
// (a bound, an errno) filled in, and what was skipped counted in both.
#include "seasons/season_reasons.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace toriv {
namespace {

TEST(SeasonReasons, EveryCodeHasBothTexts)
{
    // Codes run from 1 up to last_refusal, each given the detail 16, so any text that needs a
    // bound has one to fill in.
    for (int code = 1; code <= last_refusal; ++code) {
        SCOPED_TRACE(code);
        const Reason reason{static_cast<Refusal>(code), 16};
        EXPECT_FALSE(english_refusal(reason).empty());
        EXPECT_FALSE(japanese_refusal(reason).empty());
        // A '%' left in either text would mean a detail placeholder was never filled in.
        EXPECT_EQ(english_refusal(reason).find('%'), std::string::npos);
        EXPECT_EQ(japanese_refusal(reason).find('%'), std::string::npos);
    }
}

TEST(SeasonReasons, Details)
{
    struct Case {
        Reason reason;
        std::string english;
        std::string japanese;
    };
    // clang-format off
    const Case cases[] = {
        {{Refusal::not_icalendar}, "not an iCalendar file", "iCalendar のファイルではありません"},
        {{Refusal::too_many_parameters, 16}, "over 16 parameters on a line", "1 行のパラメーターが 16 を超えています"},
        {{Refusal::long_line, 16}, "a line over 16 KiB", "16 KiB を超える行があります"},
        {{Refusal::cannot_read, EACCES}, std::string("cannot be read: ") + std::strerror(EACCES), "読めません: 読む権限がありません"},
        {{Refusal::cannot_read, ELOOP}, std::string("cannot be read: ") + std::strerror(ELOOP), "読めません: シンボリックリンクが循環しています"},
        {{Refusal::only_built_in_seasons}, "only the built-in seasons 2002-2005 and 2009", "組み込みのシーズン (2002～2005年と2009年) だけです"},
    };
    // clang-format on
    for (const Case &c : cases) {
        // Each failure is labelled with the expected English text, so it is clear which case
        // broke.
        SCOPED_TRACE(c.english);
        EXPECT_EQ(english_refusal(c.reason), c.english);
        EXPECT_EQ(japanese_refusal(c.reason), c.japanese);
    }
}

TEST(SeasonReasons, SkippedEvents)
{
    // The Skipped holds 24 events in total with every per-reason count zero; each count is indexed
    // by its Skip value cast to size_t.
    Skipped one_reason{24, {}};
    one_reason.by_reason[static_cast<std::size_t>(Skip::unknown_zone)] = 3;
    EXPECT_EQ(english_skipped(one_reason), "3 of 24 events skipped: an unknown time zone");
    EXPECT_EQ(japanese_skipped(one_reason),
              "24 件のうち 3 件のイベントを飛ばしました: タイムゾーンが不明なもの 3 件");
    // With nothing skipped, both texts are empty rather than a "0 of 24" line.
    EXPECT_EQ(english_skipped({24, {}}), "");
    EXPECT_EQ(japanese_skipped({24, {}}), "");

    // What emptied a refused file.
    Skipped all{2, {}};
    all.by_reason[static_cast<std::size_t>(Skip::unknown_zone)] = 2;
    // Given the skipped counts, the English text is only the breakdown, while the Japanese keeps
    // the refusal and adds the breakdown in parentheses.
    EXPECT_EQ(english_refusal({Refusal::no_grand_prix_session}, all), "2 events with an unknown time zone");
    EXPECT_EQ(japanese_refusal({Refusal::no_grand_prix_session}, all),
              "グランプリのセッションがありません (タイムゾーンが不明なもの 2 件)");
    // Without skipped counts, the plain refusal text is returned.
    EXPECT_EQ(english_refusal({Refusal::no_grand_prix_session}), "no Grand Prix session");

    // Events of other series in a combined feed are counted too.
    Skipped other_series{30, {}};
    other_series.by_reason[static_cast<std::size_t>(Skip::other_series)] = 6;
    EXPECT_EQ(english_skipped(other_series), "6 of 30 events skipped: another series");
    EXPECT_EQ(japanese_skipped(other_series),
              "30 件のうち 6 件のイベントを飛ばしました: F1 以外のシリーズのもの 6 件");
}

TEST(SeasonReasons, CacheText)
{
    // The seven per-reason counts are all different, so the round trip shows that none is dropped
    // or swapped.
    Skipped skipped{24, {1, 0, 2, 0, 0, 3, 4}};
    const Reason reason{Refusal::cannot_read, EACCES};
    Reason read_reason;
    Skipped read_skipped;
    // Writing the reason and counts to text and reading them back must give equal values.
    ASSERT_TRUE(read_reasons_text(reasons_text(reason, skipped), read_reason, read_skipped));
    EXPECT_EQ(read_reason, reason);
    EXPECT_EQ(read_skipped, skipped);
    // Every one of these strings is rejected: an empty string, too few or too many fields, a
    // non-number, a negative value, and a first field of 99.
    for (const char *bad : {"", "1", "99 0 0 0 0 0 0 0 0 0", "0 0 -1 0 0 0 0 0 0 0", "0 0 0 0 0 0 0 0 0 0 0",
                            "0 0 0 0 0 0 0 0 0 x", "0 0 24 0 0 0 0 0 0"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(read_reasons_text(bad, read_reason, read_skipped));
    }
}

} // namespace
} // namespace toriv
