// The Grand Prix lines under the grid: up to three fixed texts for each month
// of the five seasons, earliest weekend first.
//
// The texts are stored exactly as they are shown (UTF-8; "～" is U+FF5E, "ＧＰ"
// full-width), with their own leading zeros and runs of spaces: in the fixed
// pitch face of the lines the spaces set the column where the name begins.
// They are not derived from the race weekend table. July 2005 has four
// weekends and the window three lines, so it has two rows, chosen by the day
// of the month of today: days 1 to 15 leave out the last weekend, days 16 to
// 31 the first.
//
// Example: grand_prix_lines(2009y/May, 12d) is
// {"5/08～10 スペインＧＰ", "5/22～24 モナコＧＰ", ""}.
#pragma once

#include <array>
#include <chrono>
#include <string_view>

namespace toriv {

enum class Condition {
    none,
    day_1_to_15,  // today's day of the month <= 15
    day_16_to_31, // today's day of the month >= 16
};

struct MonthLine {
    int season;
    unsigned month; // 1..12
    Condition condition;
    std::string_view top, middle, bottom; // empty: no text for that line
};

// clang-format off
inline constexpr std::array<MonthLine, 42> month_lines{{
    {2002, 3, Condition::none, "3/1～3   オーストラリアＧＰ", "3/15～17 マレーシアＧＰ", "3/29～31 ブラジルＧＰ"},
    {2002, 4, Condition::none, "4/12～14 サンマリノＧＰ", "4/26～28 スペインＧＰ", {}},
    {2002, 5, Condition::none, "5/10～12 オーストリアＧＰ", "5/24～26 モナコＧＰ", {}},
    {2002, 6, Condition::none, "6/7～9   カナダＧＰ", "6/21～23 ヨーロッパＧＰ", {}},
    {2002, 7, Condition::none, "7/5～7   イギリスＧＰ", "7/19～21 フランスＧＰ", "7/26～28 ドイツＧＰ"},
    {2002, 8, Condition::none, "8/16～18  ハンガリーＧＰ", "8/30～9/1 ベルギーＧＰ", {}},
    {2002, 9, Condition::none, "8/30～9/1 ベルギーＧＰ", "9/13～15  イタリアＧＰ", "9/27～29  アメリカＧＰ"},
    {2002, 10, Condition::none, "10/11～13 日本ＧＰ", {}, {}},
    {2003, 3, Condition::none, "3/07～09 オーストラリアＧＰ", "3/21～23 マレーシアＧＰ", {}},
    {2003, 4, Condition::none, "4/04～06 ブラジルＧＰ", "4/18～20 サンマリノＧＰ", {}},
    {2003, 5, Condition::none, "5/02～04  スペインＧＰ", "5/16～18  オーストリアＧＰ", "5/30～6/1 モナコＧＰ"},
    {2003, 6, Condition::none, "5/30～6/1 モナコＧＰ", "6/13～15  カナダＧＰ", "6/27～29  ヨーロッパＧＰ"},
    {2003, 7, Condition::none, "7/04～06 フランスＧＰ", "7/18～20 イギリスＧＰ", {}},
    {2003, 8, Condition::none, "8/01～03 ドイツＧＰ", "8/22～24 ハンガリーＧＰ", {}},
    {2003, 9, Condition::none, "9/12～14 イタリアＧＰ", "9/26～28 アメリカーＧＰ", {}},
    {2003, 10, Condition::none, "10/10～12 日本ＧＰ", {}, {}},
    {2004, 3, Condition::none, "3/05～07 オーストラリアＧＰ", "3/19～21 マレーシアＧＰ", {}},
    {2004, 4, Condition::none, "4/02～04 バーレーンＧＰ", "4/23～25 サンマリノＧＰ", {}},
    {2004, 5, Condition::none, "5/07～09 スペインＧＰ", "5/21～23 モナコＧＰ", "5/28～30 ヨーロッパＧＰ"},
    {2004, 6, Condition::none, "6/11～13 カナダＧＰ", "6/18～20 アメリカＧＰ", {}},
    {2004, 7, Condition::none, "7/02～04 フランスＧＰ", "7/09～11 イギリスＧＰ", "7/23～25 ドイツＧＰ"},
    {2004, 8, Condition::none, "8/13～15 ハンガリーＧＰ", "8/27～29 ベルギーＧＰ", {}},
    {2004, 9, Condition::none, "9/10～12 イタリアＧＰ", "9/24～26 中国ＧＰ", {}},
    {2004, 10, Condition::none, "10/08～10 日本ＧＰ", "10/22～24 ブラジルＧＰ", {}},
    {2005, 3, Condition::none, "3/04～06 オーストラリアＧＰ", "3/18～20 マレーシアＧＰ", {}},
    {2005, 4, Condition::none, "4/01～03 バーレーンＧＰ", "4/22～23 サンマリノＧＰ", {}},
    {2005, 5, Condition::none, "5/06～08 スペインＧＰ", "5/20～22 モナコＧＰ", "5/27～29 ヨーロッパＧＰ"},
    {2005, 6, Condition::none, "6/10～12 カナダＧＰ", "6/17～19 アメリカＧＰ", {}},
    {2005, 7, Condition::day_1_to_15, "7/01～03 フランスＧＰ", "7/08～10 イギリスＧＰ", "7/22～24 ドイツＧＰ"},
    {2005, 7, Condition::day_16_to_31, "7/08～10 イギリスＧＰ", "7/22～24 ドイツＧＰ", "7/29～31 ハンガリーＧＰ"},
    {2005, 8, Condition::none, "8/19～21 ベルギーＧＰ", {}, {}},
    {2005, 9, Condition::none, "9/2～4 イタリアＧＰ", "9/9～11 ベルギーＧＰ", "9/23～25 ブラジルＧＰ"},
    {2005, 10, Condition::none, "10/07～9 日本ＧＰ", "10/14～16 中国ＧＰ", {}},
    {2009, 3, Condition::none, "3/27～29 オーストラリアＧＰ", {}, {}},
    {2009, 4, Condition::none, "4/03～05 マレーシアＧＰ", "4/17～19 中国ＧＰ", "4/24～26 バーレーンＧＰ"},
    {2009, 5, Condition::none, "5/08～10 スペインＧＰ", "5/22～24 モナコＧＰ", {}},
    {2009, 6, Condition::none, "6/05～07 トルコＧＰ", "6/19～21 イギリスＧＰ", {}},
    {2009, 7, Condition::none, "7/10～12 ドイツＧＰ", "7/24～26 ハンガリーＧＰ", {}},
    {2009, 8, Condition::none, "8/21～23 ヨーロッパＧＰ", "8/28～30 ベルギーＧＰ", {}},
    {2009, 9, Condition::none, "9/11～13 イタリアＧＰ", "9/25～27 シンガポールＧＰ", {}},
    {2009, 10, Condition::none, "10/02～04 日本ＧＰ", "10/16～18 ブラジルＧＰ", "10/30～01 アブダビＧＰ"},
    {2009, 11, Condition::none, "10/30～11/01 アブダビＧＰ", {}, {}},
}};
// clang-format on

using GrandPrixLines = std::array<std::string_view, 3>; // Label6, Label7, Label8

constexpr bool holds(Condition condition, std::chrono::day today_day)
{
    switch (condition) {
    case Condition::day_1_to_15:
        return today_day <= std::chrono::day{15};
    case Condition::day_16_to_31:
        return today_day >= std::chrono::day{16};
    case Condition::none:
        break;
    }
    return true;
}

// The three lines of a shown month; all empty for a month with no row. Only
// the day of the month of today counts, and only for July 2005.
constexpr GrandPrixLines grand_prix_lines(std::chrono::year_month shown, std::chrono::day today_day)
{
    GrandPrixLines lines{};
    for (const MonthLine &row : month_lines) {
        if (std::chrono::year{row.season} == shown.year() && std::chrono::month{row.month} == shown.month() &&
            holds(row.condition, today_day))
            lines = {row.top, row.middle, row.bottom};
    }
    return lines;
}

} // namespace toriv
