// The names table, and how a season file's name is matched against it.
//
// A file's name is taken apart into words of capital ASCII letters and
// digits: accents are dropped (MÉXICO, SÃO PAULO, ÖSTERREICH, NAGYDÍJ) and
// punctuation separates words (D'ITALIA, EMILIA-ROMAGNA, CRYPTO.COM). A
// row's patterns are whole word sequences, so AUSTRIAN never matches
// AUSTRALIAN nor INDIAN INDIANAPOLIS. Sponsors put place names of their own
// into a title ("QATAR AIRWAYS AZERBAIJAN GRAND PRIX", "SINGAPORE AIRLINES
// SINGAPORE GRAND PRIX"), so a pattern next to the words of "Grand Prix"
// wins over one that is not: just before "GRAND PRIX", "GP" or "NAGYDÍJ", or
// just after "GRAND PRIX", "GRAN PREMIO", "GROSSER PREIS" and their kin with
// their articles ("GRAN PREMIO DE LA CIUDAD DE MÉXICO"). Among equals the
// later and then the longer pattern wins, which keeps "MEXICO CITY" and
// "CIUDAD DE MEXICO" from being read as the Mexican Grand Prix.
#include "grand_prix_names.h"

#include "seasons/ascii_text.h"
#include "seasons/utf8.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace toriv {
namespace {

constexpr std::string_view full_width_gp = "ＧＰ";
constexpr std::string_view full_width_tilde = "～";

constexpr int columns_of(char32_t code)
{
    return code < 0x80 || (code >= 0xFF61 && code <= 0xFF9F) ? 1 : 2;
}

constexpr int columns(std::string_view utf8)
{
    int total = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const Decoded d = decode_utf8(utf8, at);
        total += columns_of(d.code);
        at += d.length;
    }
    return total;
}

struct GrandPrixName {
    std::string_view japanese;   // without "ＧＰ"
    std::string_view short_form; // empty where the name itself is short enough
    std::string_view patterns;   // word sequences as words_of() gives them, '|' between
};

// Where Japanese coverage has no short form, the short form is the name in half-width
// katakana, which the lines' face sets in one column a character.
// clang-format off
constexpr std::array<GrandPrixName, 43> grand_prix_names{{
    {"オーストラリア", "豪州", "AUSTRALIAN|AUSTRALIA"},
    {"マレーシア", {}, "MALAYSIAN|MALAYSIA"},
    {"ブラジル", {}, "BRAZILIAN|BRAZIL|BRASIL"},
    {"サンパウロ", {}, "SAO PAULO"},
    {"サンマリノ", {}, "SAN MARINO"},
    {"スペイン", {}, "SPANISH|SPAIN|ESPANA|ESPANYA"},
    {"バルセロナ・カタルーニャ", "バルセロナ", "BARCELONA CATALUNYA|BARCELONA CATALONIA|BARCELONA|CATALUNYA"},
    {"オーストリア", "ｵｰｽﾄﾘｱ", "AUSTRIAN|AUSTRIA|OSTERREICH|OESTERREICH"},
    {"シュタイアーマルク", "ｼｭﾀｲｱｰﾏﾙｸ", "STYRIAN|STYRIA|STEIERMARK"},
    {"モナコ", {}, "MONACO"},
    {"カナダ", {}, "CANADIAN|CANADA"},
    {"ヨーロッパ", {}, "EUROPEAN|EUROPE|EUROPA"},
    {"イギリス", {}, "BRITISH|GREAT BRITAIN|BRITAIN"},
    {"７０周年記念", "70周年記念", "70TH ANNIVERSARY|ANNIVERSARY"},
    {"フランス", {}, "FRENCH|FRANCE"},
    {"ドイツ", {}, "GERMAN|GERMANY|DEUTSCHLAND"},
    {"アイフェル", {}, "EIFEL"},
    {"ハンガリー", {}, "HUNGARIAN|HUNGARY|MAGYAR"},
    {"ベルギー", {}, "BELGIAN|BELGIUM|BELGIQUE"},
    {"オランダ", {}, "DUTCH|NETHERLANDS|NEDERLAND"},
    {"イタリア", {}, "ITALIAN|ITALY|ITALIA"},
    {"トスカーナ", {}, "TUSCAN|TUSCANY|TOSCANA"},
    {"エミリア・ロマーニャ", "イモラ", "EMILIA ROMAGNA|MADE IN ITALY"},
    {"ポルトガル", {}, "PORTUGUESE|PORTUGAL"},
    {"アメリカ", {}, "UNITED STATES|USA|US|ESTADOS UNIDOS"},
    {"マイアミ", {}, "MIAMI"},
    {"ラスベガス", {}, "LAS VEGAS"},
    {"メキシコシティ", "メキシコ", "MEXICO CITY|CIUDAD DE MEXICO"},
    {"メキシコ", {}, "MEXICAN|MEXICO"},
    {"日本", {}, "JAPANESE|JAPAN"},
    {"韓国", {}, "KOREAN|KOREA"},
    {"インド", {}, "INDIAN|INDIA"},
    {"中国", {}, "CHINESE|CHINA"},
    {"バーレーン", {}, "BAHRAIN"},
    {"サクヒール", {}, "SAKHIR"},
    {"サウジアラビア", "サウジ", "SAUDI ARABIAN|SAUDI ARABIA|SAUDI"},
    {"カタール", {}, "QATAR"},
    {"アブダビ", {}, "ABU DHABI"},
    {"アゼルバイジャン", "バクー", "AZERBAIJAN|AZERBAIJANI"},
    {"シンガポール", "ｼﾝｶﾞﾎﾟｰﾙ", "SINGAPORE"},
    {"トルコ", {}, "TURKISH|TURKEY|TURKIYE"},
    {"ロシア", {}, "RUSSIAN|RUSSIA"},
    {"ベトナム", {}, "VIETNAMESE|VIETNAM"},
}};
// clang-format on

// The words around a Grand Prix's own name in the titles files give.
constexpr std::array<std::string_view, 6> lead_ins{"GRAND PRIX",    "GRAN PREMIO",   "GRAN PREMI",
                                                   "GRANDE PREMIO", "GROSSER PREIS", "GROTE PRIJS"};
constexpr std::array<std::string_view, 3> trailers{"GRAND PRIX", "GP", "NAGYDIJ"};
constexpr std::array<std::string_view, 18> articles{"OF",  "THE",  "DE",    "DU", "DES", "D",  "LA",  "L",   "LE",
                                                    "DEL", "DELL", "DELLA", "DI", "DO",  "DA", "VON", "DER", "DEN"};

// Calls f with each '|'-separated alternative of a row's patterns.
template <typename F>
constexpr void for_each_pattern(std::string_view patterns, F f)
{
    while (true) {
        const std::size_t bar = patterns.find('|');
        f(patterns.substr(0, bar));
        if (bar == std::string_view::npos)
            return;
        patterns.remove_prefix(bar + 1);
    }
}

constexpr bool well_formed(std::string_view pattern)
{
    if (pattern.empty() || pattern.front() == ' ' || pattern.back() == ' ' || pattern.find("  ") != pattern.npos)
        return false;
    return std::ranges::all_of(pattern,
                               [](char c) { return c == ' ' || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

constexpr bool in(std::string_view word, const auto &list)
{
    return std::ranges::find(list, word) != list.end();
}

// The date part may take up to "10/30～11/01 ", so a short form with its
// "ＧＰ" fits in what is left of a line.
constexpr int widest_dates = columns("10/30～11/01 ");
constexpr int widest_short_form = grand_prix_line_columns - widest_dates - columns(full_width_gp);
static_assert(widest_short_form == 11);

static_assert(std::ranges::all_of(grand_prix_names, [](const GrandPrixName &n) {
    const std::string_view shortest = n.short_form.empty() ? n.japanese : n.short_form;
    return !n.japanese.empty() && columns(shortest) <= widest_short_form &&
           (n.short_form.empty() || columns(n.short_form) < columns(n.japanese));
}));

// Every pattern is made of words words_of() can give, and none of them is
// one of the words around a name, which would anchor it to itself.
static_assert(std::ranges::all_of(grand_prix_names, [](const GrandPrixName &n) {
    bool ok = true;
    for_each_pattern(n.patterns, [&](std::string_view p) {
        ok = ok && well_formed(p) && !in(p, articles) && !in(p, lead_ins) && !in(p, trailers);
    });
    return ok;
}));

// No pattern names two Grands Prix, and no Japanese name is given twice, so
// the file's name and a Japanese name each lead to one row.
constexpr bool patterns_unique()
{
    std::size_t count = 0;
    for (const GrandPrixName &n : grand_prix_names)
        for_each_pattern(n.patterns, [&](std::string_view) { ++count; });
    std::array<std::string_view, 256> all{};
    if (count > all.size())
        return false;
    std::size_t i = 0;
    for (const GrandPrixName &n : grand_prix_names)
        for_each_pattern(n.patterns, [&](std::string_view p) { all[i++] = p; });
    std::ranges::sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count));
    return std::ranges::adjacent_find(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count)) ==
           all.begin() + static_cast<std::ptrdiff_t>(count);
}
static_assert(patterns_unique());

static_assert([] {
    auto names = grand_prix_names;
    std::ranges::sort(names, {}, &GrandPrixName::japanese);
    return std::ranges::adjacent_find(names, {}, &GrandPrixName::japanese) == names.end();
}());

// The capital ASCII letter a Latin letter of Latin-1 or Latin Extended-A is
// read as; 0 for anything else.
constexpr char latin_base(char32_t c)
{
    // U+00C0..U+00FF; '.' for the two signs among them (× and ÷).
    constexpr std::string_view latin_1 = "AAAAAAACEEEEIIIIDNOOOOO.OUUUUYTSAAAAAAACEEEEIIIIDNOOOOO.OUUUUYTY";
    // U+0100..U+017F.
    constexpr std::string_view extended_a = "AAAAAACCCCCCCCDDDDEEEEEEEEEEGGGGGGGGHHHHIIIIIIIIIIIIJJKKKLLLLLLLLLL"
                                            "NNNNNNNNNOOOOOOOORRRRRRSSSSSSSSTTTTTTUUUUUUUUUUUUWWYYYZZZZZZS";
    static_assert(latin_1.size() == 64 && extended_a.size() == 128);
    static_assert(extended_a[0x130 - 0x100] == 'I' && extended_a[0x150 - 0x100] == 'O' &&
                  extended_a[0x15E - 0x100] == 'S' && extended_a[0x17D - 0x100] == 'Z');
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return static_cast<char>(c);
    if (c >= 0xC0 && c <= 0xFF && latin_1[c - 0xC0] != '.')
        return latin_1[c - 0xC0];
    if (c >= 0x100 && c <= 0x17F)
        return extended_a[c - 0x100];
    return 0;
}

// The words of a name; without what stands in brackets where `brackets` is
// false ("Steiermark (Austrian) Grand Prix" is STEIERMARK GRAND PRIX).
std::vector<std::string> words_of(std::string_view name, bool brackets = true)
{
    std::vector<std::string> words;
    std::string word;
    const auto end_word = [&] {
        if (!word.empty())
            words.push_back(std::move(word));
        word.clear();
    };
    int depth = 0;
    for (std::size_t at = 0; at < name.size();) {
        const Decoded d = decode_utf8(name, at);
        at += d.length;
        if (!brackets && (d.code == U'(' || d.code == U'[' || d.code == U'（')) {
            end_word();
            ++depth;
        } else if (!brackets && (d.code == U')' || d.code == U']' || d.code == U'）')) {
            end_word();
            depth = std::max(0, depth - 1);
        } else if (depth > 0) {
            continue;
        } else if (d.code == U'ß' || d.code == U'ẞ') {
            word += "SS";
        } else if (const char base = latin_base(d.code)) {
            word += base;
            if (d.code == U'Æ' || d.code == U'æ' || d.code == U'Œ' || d.code == U'œ')
                word += 'E';
        } else {
            end_word();
        }
    }
    end_word();
    return words;
}

// The number of words of `pattern` that start at words[at], or 0 when they
// do not all match.
std::size_t match(const std::vector<std::string> &words, std::size_t at, std::string_view pattern)
{
    std::size_t count = 0;
    while (true) {
        const std::size_t space = pattern.find(' ');
        if (at + count >= words.size() || words[at + count] != pattern.substr(0, space))
            return 0;
        ++count;
        if (space == std::string_view::npos)
            return count;
        pattern.remove_prefix(space + 1);
    }
}

const GrandPrixName *find_name_in(const std::vector<std::string> &words)
{
    const std::size_t n = words.size();

    // anchored_start[i]: a name may begin at word i; anchored_end[i]: a
    // name ending before word i is followed by "Grand Prix".
    std::vector<bool> anchored_start(n + 1), anchored_end(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::string_view lead_in : lead_ins) {
            if (const std::size_t k = match(words, i, lead_in)) {
                std::size_t j = i + k;
                anchored_start[j] = true;
                while (j < n && in(words[j], articles))
                    anchored_start[++j] = true;
            }
        }
        for (std::string_view trailer : trailers) {
            if (match(words, i, trailer))
                anchored_end[i] = true;
        }
    }

    const GrandPrixName *best = nullptr;
    std::tuple<bool, std::size_t, std::size_t> best_rank{}; // anchored, end, length
    for (const GrandPrixName &name : grand_prix_names) {
        for_each_pattern(name.patterns, [&](std::string_view pattern) {
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t k = match(words, i, pattern);
                if (k == 0)
                    continue;
                const std::tuple rank{anchored_start[i] || anchored_end[i + k], i + k, k};
                if (!best || rank > best_rank) {
                    best = &name;
                    best_rank = rank;
                }
            }
        });
    }
    return best;
}

// A name with words in brackets is first read without them: "Steiermark
// (Austrian) Grand Prix", "70th Anniversary (British) Grand Prix" and
// "Sakhir Grand Prix (Bahrain)" are Grands Prix of their own, not the
// Austrian, British or Bahrain one of the same season.
const GrandPrixName *search_names(std::string_view file_name)
{
    if (const GrandPrixName *outside = find_name_in(words_of(file_name, false)))
        return outside;
    return find_name_in(words_of(file_name));
}

// A search scans every pattern of the table at every word of the name, and
// the files of a start give each name many times over (every session of a
// season names its Grand Prix), so each distinct name is searched once.
// Names come from outside: the memo is bounded, and starts again when full.
const GrandPrixName *find_name(std::string_view file_name)
{
    constexpr std::size_t memo_limit = 4096;
    thread_local std::map<std::string, const GrandPrixName *, std::less<>> memo;
    if (const auto known = memo.find(file_name); known != memo.end())
        return known->second;
    if (memo.size() >= memo_limit)
        memo.clear();
    const GrandPrixName *name = search_names(file_name);
    memo.emplace(file_name, name);
    return name;
}

bool has_japanese(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const Decoded d = decode_utf8(text, at);
        at += d.length;
        const char32_t c = d.code;
        if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
            (c >= 0xFF66 && c <= 0xFF9F))
            return true;
    }
    return false;
}

std::string with_gp(std::string_view japanese)
{
    std::string s{japanese};
    s += full_width_gp;
    return s;
}

ShownName from_japanese(std::string_view file_name)
{
    std::string full;
    for (std::size_t at = 0; at < file_name.size();) {
        if (file_name.substr(at).starts_with("GP")) {
            full += full_width_gp;
            at += 2;
        } else {
            full += file_name[at++];
        }
    }
    constexpr std::string_view spelled_out = "グランプリ";
    if (full.ends_with(spelled_out))
        full.replace(full.size() - spelled_out.size(), spelled_out.size(), full_width_gp);

    std::string short_form = full;
    if (full.ends_with(full_width_gp)) {
        const std::string_view stem = std::string_view{full}.substr(0, full.size() - full_width_gp.size());
        const auto row = std::ranges::find(grand_prix_names, stem, &GrandPrixName::japanese);
        if (row != grand_prix_names.end() && !row->short_form.empty())
            short_form = with_gp(row->short_form);
    }
    return {std::move(full), std::move(short_form), true};
}

// The row of a Japanese name ("日本GP", "日本グランプリ"); none for a name
// the table does not hold.
const GrandPrixName *japanese_row(std::string_view file_name)
{
    const std::string full = from_japanese(file_name).full;
    if (!full.ends_with(full_width_gp))
        return nullptr;
    const std::string_view stem = std::string_view{full}.substr(0, full.size() - full_width_gp.size());
    if (const auto it = std::ranges::find(grand_prix_names, stem, &GrandPrixName::japanese);
        it != grand_prix_names.end())
        return &*it;
    return nullptr;
}

std::string two_digits(unsigned n) // 1..31
{
    std::string digits = std::to_string(n);
    if (digits.size() < 2)
        digits.insert(digits.begin(), '0');
    return digits;
}

} // namespace

int display_columns(std::string_view utf8)
{
    return columns(utf8);
}

ShownName shown_grand_prix_name(std::string_view file_name)
{
    if (has_japanese(file_name))
        return from_japanese(file_name);
    if (const GrandPrixName *name = find_name(file_name)) {
        return {with_gp(name->japanese), with_gp(name->short_form.empty() ? name->japanese : name->short_form), true};
    }
    return {std::string{file_name}, std::string{file_name}, false};
}

int grand_prix_name_row(std::string_view file_name)
{
    const GrandPrixName *name = has_japanese(file_name) ? japanese_row(file_name) : find_name(file_name);
    return name ? static_cast<int>(name - grand_prix_names.data()) : -1;
}

GrandPrixLine grand_prix_line(std::chrono::year_month_day first, std::chrono::year_month_day last,
                              std::string_view file_name)
{
    std::string dates =
        std::to_string(static_cast<unsigned>(first.month())) + "/" + two_digits(static_cast<unsigned>(first.day()));
    if (last > first) {
        dates += full_width_tilde;
        if (last.year() != first.year() || last.month() != first.month())
            dates += std::to_string(static_cast<unsigned>(last.month())) + "/";
        dates += two_digits(static_cast<unsigned>(last.day()));
    }
    dates += ' ';

    ShownName name = shown_grand_prix_name(file_name);
    std::string text = dates + name.full;
    if (display_columns(text) > grand_prix_line_columns)
        text = dates + name.short_form;
    return {std::move(text), std::move(name.full)};
}

std::string grand_prix_slug(std::string_view file_name)
{
    const GrandPrixName *row = has_japanese(file_name) ? japanese_row(file_name) : find_name(file_name);
    if (!row)
        return {};
    std::string slug{row->patterns.substr(0, row->patterns.find('|'))};
    for (char &c : slug) {
        c = c == ' ' ? '-' : ascii_lower(c);
    }
    return slug;
}

} // namespace toriv
