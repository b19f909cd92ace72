#include "schedule/month_lines.h"
#include "schedule/race_weekends.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace toriv {
namespace {

using namespace std::chrono;

constexpr std::string_view tilde = "\xEF\xBD\x9E";           // U+FF5E FULLWIDTH TILDE
constexpr std::string_view gp = "\xEF\xBC\xA7\xEF\xBC\xB0";  // ＧＰ, full-width

std::string label(year_month ym, unsigned today_day)
{
    return std::to_string(static_cast<int>(ym.year())) + "-" + std::to_string(static_cast<unsigned>(ym.month())) +
           " on day " + std::to_string(today_day);
}

// The "M/D" before the tilde: the month and day of the weekend's Friday.
month_day friday_of(std::string_view text)
{
    const auto slash = text.find('/');
    const auto range = text.find(tilde);
    unsigned m = 0, d = 0;
    std::from_chars(text.data(), text.data() + slash, m);
    std::from_chars(text.data() + slash + 1, text.data() + range, d);
    return month{m} / day{d};
}

// Every month of ten years: the lines list, earliest first, the weekends
// that have a day in that month, as many as fit in three lines. They are
// kept as a separate table of texts, so this checks one table against the
// other. July 2005 has four such weekends: days 1..15 of a month show the
// first three, days 16..31 the last three.
TEST(MonthLines, ListTheWeekendsOfTheShownMonth)
{
    for (int y = 2001; y <= 2010; ++y) {
        for (unsigned m = 1; m <= 12; ++m) {
            const year_month ym{year{y}, month{m}};
            std::vector<month_day> fridays;
            for (const RaceWeekend &w : race_weekends) {
                const year_month_day sunday{sys_days{w.friday} + days{2}};
                if (w.friday.year() / w.friday.month() == ym || sunday.year() / sunday.month() == ym)
                    fridays.push_back(w.friday.month() / w.friday.day());
            }
            for (unsigned today_day : {1u, 15u, 16u, 31u}) {
                SCOPED_TRACE(label(ym, today_day));
                std::vector<month_day> expected = fridays;
                if (expected.size() == 4)
                    expected.erase(today_day <= 15 ? expected.end() - 1 : expected.begin());
                ASSERT_LE(expected.size(), 3u);

                const GrandPrixLines lines = grand_prix_lines(ym, day{today_day});
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    if (i >= expected.size()) {
                        EXPECT_EQ(lines[i], "") << "line " << i;
                        continue;
                    }
                    EXPECT_EQ(friday_of(lines[i]), expected[i]) << lines[i];
                    EXPECT_TRUE(lines[i].ends_with(gp)) << lines[i];
                }
            }
        }
    }
}

TEST(MonthLines, TextsThatStandInTwoRowsOrNeedCare)
{
    struct Case {
        year_month shown;
        unsigned today_day;
        GrandPrixLines lines;
    };
    const Case cases[] = {
        {2002y / August, 1, {"8/16～18  ハンガリーＧＰ", "8/30～9/1 ベルギーＧＰ", ""}},
        {2002y / September, 1, {"8/30～9/1 ベルギーＧＰ", "9/13～15  イタリアＧＰ", "9/27～29  アメリカＧＰ"}},
        {2003y / May, 1, {"5/02～04  スペインＧＰ", "5/16～18  オーストリアＧＰ", "5/30～6/1 モナコＧＰ"}},
        {2003y / June, 1, {"5/30～6/1 モナコＧＰ", "6/13～15  カナダＧＰ", "6/27～29  ヨーロッパＧＰ"}},
        {2009y / October, 1, {"10/02～04 日本ＧＰ", "10/16～18 ブラジルＧＰ", "10/30～01 アブダビＧＰ"}},
        {2009y / November, 1, {"10/30～11/01 アブダビＧＰ", "", ""}},
        // stored as they stand: no zeros added, no name rewritten
        {2003y / September, 1, {"9/12～14 イタリアＧＰ", "9/26～28 アメリカーＧＰ", ""}},
        {2005y / September, 1, {"9/2～4 イタリアＧＰ", "9/9～11 ベルギーＧＰ", "9/23～25 ブラジルＧＰ"}},
        {2005y / October, 1, {"10/07～9 日本ＧＰ", "10/14～16 中国ＧＰ", ""}},
        {2005y / July, 15, {"7/01～03 フランスＧＰ", "7/08～10 イギリスＧＰ", "7/22～24 ドイツＧＰ"}},
        {2005y / July, 16, {"7/08～10 イギリスＧＰ", "7/22～24 ドイツＧＰ", "7/29～31 ハンガリーＧＰ"}},
        {2005y / December, 1, {"", "", ""}},
        {2008y / May, 1, {"", "", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(label(c.shown, c.today_day));
        EXPECT_EQ(grand_prix_lines(c.shown, day{c.today_day}), c.lines);
    }
}

// The runs of spaces set the column where a name begins, and the tilde and
// ＧＰ are full-width: compare bytes, not what an editor shows.
TEST(MonthLines, ExactBytes)
{
    EXPECT_EQ(grand_prix_lines(2002y / March, day{1})[0],
              "3/1\xEF\xBD\x9E"
              "3   \xE3\x82\xAA\xE3\x83\xBC\xE3\x82\xB9\xE3\x83\x88\xE3\x83\xA9\xE3\x83\xAA\xE3\x82\xA2\xEF\xBC\xA7"
              "\xEF\xBC\xB0");
    struct Spaces {
        year_month shown;
        std::size_t line;
        std::string_view run;
    };
    const Spaces cases[] = {
        {2002y / June, 0, "9   \xE3"},  {2002y / July, 0, "7   \xE3"},   {2002y / August, 0, "18  \xE3"},
        {2002y / September, 2, "29  \xE3"}, {2003y / June, 1, "15  \xE3"}, {2003y / May, 1, "18  \xE3"},
        {2009y / May, 0, "10 \xE3"},
    };
    for (const Spaces &c : cases) {
        SCOPED_TRACE(label(c.shown, 1));
        EXPECT_NE(grand_prix_lines(c.shown, day{1})[c.line].find(c.run), std::string_view::npos);
    }
    for (const MonthLine &row : month_lines)
        for (std::string_view text : {row.top, row.middle, row.bottom})
            if (!text.empty()) {
                EXPECT_NE(text.find(tilde), std::string_view::npos) << text;
            }
}

} // namespace
} // namespace toriv
