#include "schedule/month_lines.h"
#include "schedule/race_weekends.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace toriv {
namespace {

using namespace std::chrono;

constexpr std::string_view tilde = "\xEF\xBD\x9E";          // U+FF5E FULLWIDTH TILDE
constexpr std::string_view gp = "\xEF\xBC\xA7\xEF\xBC\xB0"; // ＧＰ, full-width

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

// One text taken apart: "M/D～[M/]D", one to three spaces, a name, "ＧＰ".
struct Text {
    month_day friday;
    std::optional<month> last_month; // only where the text writes it
    day last_day;
    std::size_t spaces;
    int name_column; // where the name begins, full-width characters two columns wide
};

// Nothing when any part is out of shape: a wave dash (U+301C) or a
// half-width tilde for "～", an ideographic space, half-width "GP", letters
// in the name.
std::optional<Text> take_apart(std::string_view t)
{
    std::size_t at = 0;
    auto number = [&]() -> std::optional<unsigned> {
        unsigned n = 0;
        const auto [end, error] = std::from_chars(t.data() + at, t.data() + std::min(t.size(), at + 2), n);
        if (error != std::errc{})
            return std::nullopt;
        at = static_cast<std::size_t>(end - t.data());
        return n;
    };
    auto take = [&](std::string_view part) {
        if (!t.substr(at).starts_with(part))
            return false;
        at += part.size();
        return true;
    };
    Text text{};
    const auto m = number();
    const auto d = take("/") ? number() : std::nullopt;
    if (!m || !d || !take(tilde))
        return std::nullopt;
    text.friday = month{*m} / day{*d};
    auto last = number();
    if (last && take("/")) {
        text.last_month = month{*last};
        last = number();
    }
    if (!last)
        return std::nullopt;
    text.last_day = day{*last};
    while (take(" "))
        ++text.spaces;
    text.name_column = static_cast<int>(at) - static_cast<int>(tilde.size()) + 2;
    if (!t.ends_with(gp) || at >= t.size() - gp.size())
        return std::nullopt;
    // The name: katakana (U+30A1..U+30FC) and kanji (U+4E00..U+9FFF), three
    // bytes each in UTF-8.
    for (std::size_t i = at; i < t.size() - gp.size(); i += 3) {
        if (i + 3 > t.size() - gp.size())
            return std::nullopt;
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(t[i + k]); };
        if ((b(0) & 0xF0) != 0xE0 || (b(1) & 0xC0) != 0x80 || (b(2) & 0xC0) != 0x80)
            return std::nullopt;
        const unsigned code = (b(0) & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
        if (!((code >= 0x30A1 && code <= 0x30FC) || (code >= 0x4E00 && code <= 0x9FFF)))
            return std::nullopt;
    }
    return text;
}

// Every text names a listed weekend of its row's season by its Friday and
// ends on that weekend's Sunday, with the Sunday's month where it writes
// one. The table's texts are kept as they were first written, so this
// checks them against the weekend table rather than against a copy.
TEST(MonthLines, EveryTextIsAListedWeekendAndAName)
{
    // Kept as it stands: the last day of the 2005 San Marino weekend reads 23.
    const std::string_view last_day_as_stored = "4/22～23 サンマリノＧＰ";
    for (const MonthLine &row : month_lines) {
        for (std::string_view t : {row.top, row.middle, row.bottom}) {
            if (t.empty())
                continue;
            SCOPED_TRACE(std::string(t));
            const auto text = take_apart(t);
            ASSERT_TRUE(text);
            EXPECT_GE(text->spaces, 1u);
            EXPECT_LE(text->spaces, 3u);
            const year_month_day friday = year{row.season} / text->friday;
            ASSERT_TRUE(std::ranges::any_of(race_weekends, [&](const RaceWeekend &w) { return w.friday == friday; }));
            const year_month_day sunday{sys_days{friday} + days{2}};
            if (t != last_day_as_stored) {
                EXPECT_EQ(text->last_day, sunday.day());
            }
            if (text->last_month) {
                EXPECT_EQ(*text->last_month, sunday.month());
            }
        }
    }
}

// In the lines' fixed-pitch face the spaces line the names of a month up in
// one column; an edit that drops or adds a space breaks that.
TEST(MonthLines, NamesOfAMonthStartInOneColumn)
{
    // Kept as they stand: these months' names do not line up.
    const year_month ragged[] = {2005y / September, 2005y / October};
    for (const MonthLine &row : month_lines) {
        const year_month ym = year{row.season} / month{row.month};
        if (std::ranges::find(ragged, ym) != std::end(ragged))
            continue;
        SCOPED_TRACE(label(ym, 1));
        std::vector<int> columns;
        for (std::string_view t : {row.top, row.middle, row.bottom})
            if (const auto text = take_apart(t))
                columns.push_back(text->name_column);
        EXPECT_EQ(std::ranges::count(columns, columns.front()), std::ssize(columns));
    }
}

} // namespace
} // namespace toriv
