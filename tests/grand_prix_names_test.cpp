#include "seasons/grand_prix_names.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

namespace toriv {
namespace {

using namespace std::chrono;

// Names as season files give them, each row chosen where a near neighbour
// could be taken instead: a sponsor's place name, a country's other Grand
// Prix, a shorter name inside a longer one, the host country after the name.
TEST(GrandPrixNames, ShowTheJapaneseNameOfAFilesName)
{
    struct Case {
        std::string_view file_name;
        std::string_view full;
        std::string_view short_form; // empty: the same as full
    };
    const Case cases[] = {
        {"Japanese Grand Prix", "日本ＧＰ", {}},
        {"FORMULA 1 LENOVO JAPANESE GRAND PRIX 2026", "日本ＧＰ", {}},
        {"australian grand prix", "オーストラリアＧＰ", "豪州ＧＰ"},
        {"Austrian Grand Prix", "オーストリアＧＰ", "ｵｰｽﾄﾘｱＧＰ"},
        {"Rolex Großer Preis von Österreich", "オーストリアＧＰ", "ｵｰｽﾄﾘｱＧＰ"},
        {"GROSSER PREIS VON ÖSTERREICH", "オーストリアＧＰ", "ｵｰｽﾄﾘｱＧＰ"},
        {"Styrian Grand Prix", "シュタイアーマルクＧＰ", "ｼｭﾀｲｱｰﾏﾙｸＧＰ"},
        {"GRAND PRIX DU CANADA", "カナダＧＰ", {}},
        {"Pirelli Grand Prix de France", "フランスＧＰ", {}},
        {"GRAND PRIX DE MONACO", "モナコＧＰ", {}},
        {"GRAND PRIX DE BELGIQUE", "ベルギーＧＰ", {}},
        {"FORMULA 1 ARAMCO MAGYAR NAGYDÍJ 2024", "ハンガリーＧＰ", {}},
        {"Heineken Dutch Grand Prix", "オランダＧＰ", {}},
        {"Qatar Airways Azerbaijan Grand Prix", "アゼルバイジャンＧＰ", "バクーＧＰ"},
        {"FORMULA 1 QATAR AIRWAYS QATAR GRAND PRIX 2025", "カタールＧＰ", {}},
        {"FORMULA 1 QATAR AIRWAYS BRITISH GRAND PRIX 2024", "イギリスＧＰ", {}},
        {"FORMULA 1 STC SAUDI ARABIAN GRAND PRIX 2025", "サウジアラビアＧＰ", "サウジＧＰ"},
        {"Mexico City Grand Prix", "メキシコシティＧＰ", "メキシコＧＰ"},
        {"GRAN PREMIO DE LA CIUDAD DE MÉXICO", "メキシコシティＧＰ", "メキシコＧＰ"},
        {"Mexican Grand Prix", "メキシコＧＰ", {}},
        {"FORMULA 1 GRAN PREMIO DE MEXICO 2019", "メキシコＧＰ", {}},
        {"GRANDE PRÊMIO DE SÃO PAULO", "サンパウロＧＰ", {}},
        {"FORMULA 1 HEINEKEN GRANDE PREMIO DE SAO PAULO 2023", "サンパウロＧＰ", {}},
        {"Grande Prêmio do Brasil", "ブラジルＧＰ", {}},
        {"Brazilian Grand Prix", "ブラジルＧＰ", {}},
        {"United States Grand Prix", "アメリカＧＰ", {}},
        {"FORMULA 1 HEINEKEN SILVER LAS VEGAS GRAND PRIX 2024", "ラスベガスＧＰ", {}},
        {"Crypto.com Miami Grand Prix", "マイアミＧＰ", {}},
        {"GRAN PREMIO DEL MADE IN ITALY E DELL'EMILIA-ROMAGNA", "エミリア・ロマーニャＧＰ", "イモラＧＰ"},
        {"Emilia Romagna Grand Prix", "エミリア・ロマーニャＧＰ", "イモラＧＰ"},
        {"GRAN PREMIO D'ITALIA", "イタリアＧＰ", {}},
        {"Formula 1 Gran Premio Heineken d'Italia 2017", "イタリアＧＰ", {}},
        {"Gran Premio Foster's di San Marino", "サンマリノＧＰ", {}},
        {"Formula 1 Pirelli Gran Premio della Toscana Ferrari 1000", "トスカーナＧＰ", {}},
        {"European Grand Prix", "ヨーロッパＧＰ", {}},
        {"European Grand Prix (Baku, Azerbaijan)", "ヨーロッパＧＰ", {}},
        {"Emilia Romagna Grand Prix - Imola, Italy", "エミリア・ロマーニャＧＰ", "イモラＧＰ"},
        {"Grosser Preis der Steiermark, Spielberg, Austria", "シュタイアーマルクＧＰ", "ｼｭﾀｲｱｰﾏﾙｸＧＰ"},
        {"Formula 1 Grand Prix of Europe 2016", "ヨーロッパＧＰ", {}},
        {"GRAN PREMIO DE ESPAÑA", "スペインＧＰ", {}},
        {"FORMULA 1 BARCELONA-CATALUNYA GRAND PRIX 2026", "バルセロナ・カタルーニャＧＰ", "バルセロナＧＰ"},
        {"Airtel Grand Prix of India", "インドＧＰ", {}},
        {"FORMULA 1 EMIRATES 70TH ANNIVERSARY GRAND PRIX 2020", "７０周年記念ＧＰ", "70周年記念ＧＰ"},
        // Words in brackets name the Grand Prix the name is not.
        {"Steiermark (Austrian) Grand Prix", "シュタイアーマルクＧＰ", "ｼｭﾀｲｱｰﾏﾙｸＧＰ"},
        {"70th Anniversary (British) Grand Prix", "７０周年記念ＧＰ", "70周年記念ＧＰ"},
        {"Sakhir Grand Prix (Bahrain)", "サクヒールＧＰ", {}},
        {"Austrian Grand Prix (Spielberg)", "オーストリアＧＰ", "ｵｰｽﾄﾘｱＧＰ"},
        {"Etihad Airways Abu Dhabi Grand Prix", "アブダビＧＰ", {}},
        // Japanese names, kept with "GP" made full-width.
        {"メキシコGP", "メキシコＧＰ", {}},
        {"ブラジルGP", "ブラジルＧＰ", {}},
        {"日本グランプリ", "日本ＧＰ", {}},
        {"メキシコシティGP", "メキシコシティＧＰ", "メキシコＧＰ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file_name);
        const ShownName shown = shown_grand_prix_name(c.file_name);
        EXPECT_EQ(shown.full, c.full);
        EXPECT_EQ(shown.short_form, c.short_form.empty() ? c.full : c.short_form);
        EXPECT_TRUE(shown.known);
    }
}

// A name the table does not hold is shown as the file gives it, even where
// it holds a known word inside a longer one.
TEST(GrandPrixNames, ShowAnUnknownNameAsGiven)
{
    for (std::string_view file_name : {"Grand Prix of Atlantis", "Indianapolis 500", "Australasian Grand Prix",
                                       "FORMULA 1 GRAND PRIX 2027", "", "Caf\xC3\xA9 \xFF Grand Prix"}) {
        SCOPED_TRACE(file_name);
        const ShownName shown = shown_grand_prix_name(file_name);
        EXPECT_EQ(shown, (ShownName{std::string{file_name}, std::string{file_name}, false}));
    }
}

// A Grand Prix's name in a stored file's name: the same for every form of
// one entry, ASCII only, and nothing for a name the table does not know.
TEST(GrandPrixNames, SlugNamesTheEntryNotTheFilesText)
{
    struct Case {
        std::string_view file_name;
        std::string_view slug;
    };
    const Case cases[] = {
        {"Japanese Grand Prix", "japanese"},
        {"FORMULA 1 LENOVO JAPANESE GRAND PRIX 2026", "japanese"},
        {"日本GP", "japanese"},
        {"日本グランプリ", "japanese"},
        {"Mexico City Grand Prix", "mexico-city"},
        {"GRAN PREMIO DE LA CIUDAD DE MÉXICO", "mexico-city"},
        {"Grand Prix of Atlantis", ""},
        {"謎GP", ""},
        {"../../etc/passwd Grand Prix", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file_name);
        EXPECT_EQ(grand_prix_slug(c.file_name), c.slug);
    }
}

TEST(GrandPrixNames, LineShowsTheDatesAndTheNameThatFits)
{
    struct Case {
        std::string_view what;
        year_month_day first, last;
        std::string_view file_name;
        std::string_view text;
        std::string_view spoken;
    };
    const Case cases[] = {
        {"same month", 2026y / 10 / 9, 2026y / 10 / 11, "Japanese Grand Prix", "10/09～11 日本ＧＰ", "日本ＧＰ"},
        {"same month, one-digit month", 2026y / 5 / 1, 2026y / 5 / 3, "Miami Grand Prix", "5/01～03 マイアミＧＰ",
         "マイアミＧＰ"},
        {"full name in exactly 28 columns", 2026y / 10 / 23, 2026y / 10 / 25, "Mexico City Grand Prix",
         "10/23～25 メキシコシティＧＰ", "メキシコシティＧＰ"},
        {"one column too many", 2026y / 6 / 5, 2026y / 6 / 7, "Azerbaijan Grand Prix", "6/05～07 バクーＧＰ",
         "アゼルバイジャンＧＰ"},
        {"over a month's end, short form", 2026y / 10 / 30, 2026y / 11 / 1, "Mexico City Grand Prix",
         "10/30～11/01 メキシコＧＰ", "メキシコシティＧＰ"},
        {"over a month's end, full name", 2009y / 10 / 30, 2009y / 11 / 1, "Abu Dhabi Grand Prix",
         "10/30～11/01 アブダビＧＰ", "アブダビＧＰ"},
        {"over a year's end", 2026y / 12 / 31, 2027y / 1 / 2, "Brazilian Grand Prix", "12/31～1/02 ブラジルＧＰ",
         "ブラジルＧＰ"},
        {"one day", 2026y / 3 / 8, 2026y / 3 / 8, "Australian Grand Prix", "3/08 オーストラリアＧＰ",
         "オーストラリアＧＰ"},
        {"wide unknown name", 2027y / 4 / 9, 2027y / 4 / 11, "FORMULA 1 GRAND PRIX OF ATLANTIS 2027",
         "4/09～11 FORMULA 1 GRAND PRIX OF ATLANTIS 2027", "FORMULA 1 GRAND PRIX OF ATLANTIS 2027"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const GrandPrixLine line = grand_prix_line(c.first, c.last, c.file_name);
        EXPECT_EQ(line.text, c.text);
        EXPECT_EQ(line.spoken, c.spoken);
    }
}

// Half-width characters take one column, anything else two; an ill-formed
// sequence counts as the one replacement character it is shown as.
TEST(GrandPrixNames, DisplayColumnsCountHalfAndFullWidth)
{
    struct Case {
        std::string_view text;
        int columns;
    };
    const Case cases[] = {
        {"", 0},
        {"10/09～11 日本ＧＰ", 18},
        {"ｼﾝｶﾞﾎﾟｰﾙＧＰ", 12},
        {"\uFF61\uFF9F", 2}, // the ends of the half-width forms
        {"\uFF60\uFFA0", 4}, // just outside them
        {"São Paulo 🏁", 13}, // accented letters and emoji are not half-width
        {"A\xFF"
         "B",
         4},              // a byte that starts nothing
        {"\xC3", 2},      // cut short at the end
        {"A\xE6\x97", 3}, // 日 cut short at the end
        {"\xE6\x97"
         "A",
         3},                     // 日 cut short before ASCII
        {"\xC0\xAF", 4},         // overlong '/'
        {"\xED\xA0\x80", 6},     // a surrogate
        {"\xF4\x90\x80\x80", 8}, // beyond U+10FFFF
        {"\x80\x80", 4},         // lone continuation bytes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string{c.text}));
        EXPECT_EQ(display_columns(c.text), c.columns);
    }
}

} // namespace
} // namespace toriv
