// The names of Grands Prix as the calendar shows them, and the lines under
// the grid for the seasons read from files.
//
// Japanese F1 coverage names every Grand Prix by its country or place in
// katakana or kanji, followed by "ＧＰ" (full-width): 日本ＧＰ, カナダＧＰ,
// メキシコシティＧＰ. The table behind shown_grand_prix_name() knows every
// Grand Prix from 2002 on by the names season files give it: English in any
// case ("Japanese Grand Prix", "FORMULA 1 LENOVO JAPANESE GRAND PRIX 2026"),
// and the host-language forms the official files use ("GRAND PRIX DU
// CANADA", "GRAN PREMIO DE LA CIUDAD DE MÉXICO"). A name already in Japanese
// ("メキシコGP") is kept, with "GP" made full-width; any other name is shown
// as the file gives it.
//
// The lines are set in a fixed-pitch face where a half-width character
// (ASCII, half-width katakana) takes one column and any other two; a line
// holds grand_prix_line_columns columns. Where a name does not fit beside
// its dates, its short form does (メキシコシティ → メキシコ).
//
// Example: grand_prix_line(2026y/10/30d, 2026y/11/1d, "Mexico City Grand
// Prix") is {"10/30～11/01 メキシコＧＰ", "メキシコシティＧＰ"}; from
// 2026y/10/9d to 2026y/10/11d "Japanese Grand Prix" gives
// "10/09～11 日本ＧＰ".
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace toriv {

// The columns of one Grand Prix line: Label6 is 2535 twips wide, its 9 pt
// face 6 pixels a half-width character at 15 twips a pixel.
inline constexpr int grand_prix_line_columns = 28;

// Columns a UTF-8 text takes in the lines' face: 1 for ASCII and half-width
// forms (U+FF61..U+FF9F), 2 for anything else.
int display_columns(std::string_view utf8);

struct ShownName {
    std::string full;       // "メキシコシティＧＰ"; the file's name when unknown
    std::string short_form; // "メキシコＧＰ"; equal to full where there is none
    bool known = false;     // found in the table or already Japanese
    friend bool operator==(const ShownName &, const ShownName &) = default;
};

// The name to show for the name a season file gives a Grand Prix.
ShownName shown_grand_prix_name(std::string_view file_name);

// Which row of the table a season file's name is, so that two names of one
// Grand Prix ("Monaco Grand Prix", "GRAND PRIX DE MONACO") can be told to
// be one; -1 for a name the table does not know.
int grand_prix_name_row(std::string_view file_name);

struct GrandPrixLine {
    std::string text;   // as shown: "10/09～11 日本ＧＰ"
    std::string spoken; // the full name, for assistive technology
    friend bool operator==(const GrandPrixLine &, const GrandPrixLine &) = default;
};

// The line of a Grand Prix whose sessions run from first to last (local
// days): "M/DD～DD name", "M/DD～M/DD name" over a month's end, "M/DD name"
// for one day; the month without a leading zero, the days with two digits,
// one space before the name. The short form is taken when the full name
// does not fit in grand_prix_line_columns.
GrandPrixLine grand_prix_line(std::chrono::year_month_day first, std::chrono::year_month_day last,
                              std::string_view file_name);

// A stable ASCII name for the entry of the names table that a file's name
// (in English, a host language or Japanese) matches: the entry's first
// pattern in lower case, its words joined by "-" ("japanese",
// "mexico-city"); empty for a name the table does not know. Never text of
// the file itself, so that it is safe in a file name.
std::string grand_prix_slug(std::string_view file_name);

} // namespace toriv
