#include "seasons/session_words.h"

#include "seasons/ascii_text.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace toriv {

using namespace std::string_view_literals;

// Lower case for ASCII and for Latin-1's capitals (É, Í, Ê, Ñ), enough to
// compare the host-language names the files write in capitals.
std::string lower(std::string_view text)
{
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c == 0xC3 && i + 1 < out.size()) {
            const auto next = static_cast<unsigned char>(out[i + 1]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97)
                out[i + 1] = static_cast<char>(next + 0x20);
            ++i;
        } else {
            out[i] = ascii_lower(out[i]);
        }
    }
    return out;
}

namespace {

// Whether the word or phrase at text[at] stands on its own: its ASCII ends
// not inside an ASCII word. Japanese writes "日本GP" and "フリー走行1" with no
// space, and those count.
bool word_at(std::string_view text, std::size_t at, std::string_view word)
{
    const std::size_t end = at + word.size();
    const bool open_before = at == 0 || !is_ascii_alnum(word.front()) || !is_ascii_alnum(text[at - 1]);
    const bool open_after = end == text.size() || !is_ascii_alnum(word.back()) || !is_ascii_alnum(text[end]);
    return open_before && open_after;
}

// Where the word stands on its own in text first; npos for nowhere.
std::size_t find_word(std::string_view text, std::string_view word)
{
    for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        if (word_at(text, at, word))
            return at;
    }
    return std::string_view::npos;
}

bool contains_word(std::string_view text, std::string_view word)
{
    return find_word(text, word) != std::string_view::npos;
}

struct SessionWord {
    std::string_view word; // lower case
    Session session;
};

// Session words, most specific first: "sprint qualifying" before "sprint"
// and "qualifying". Free practice takes the number written beside its
// words (practice_number_at(): "FP 1", "Practice 2"). Short and older
// words too: "Quali", "Sprint Shootout", "SQ".
// clang-format off
constexpr std::array session_words{
    SessionWord{"sprint qualifying", Session::sprint_qualifying},
    SessionWord{"sprint quali", Session::sprint_qualifying},
    SessionWord{"sprint shootout", Session::sprint_qualifying},
    SessionWord{"sprint shoot-out", Session::sprint_qualifying},
    SessionWord{"sq", Session::sprint_qualifying},
    SessionWord{"スプリント・シュートアウト", Session::sprint_qualifying},
    SessionWord{"sprint-qualifying", Session::sprint_qualifying},
    SessionWord{"スプリント予選", Session::sprint_qualifying},
    SessionWord{"スプリントシュートアウト", Session::sprint_qualifying},
    SessionWord{"sprint-qualifikation", Session::sprint_qualifying},
    SessionWord{"sprint qualifikation", Session::sprint_qualifying},
    SessionWord{"qualifications sprint", Session::sprint_qualifying},
    SessionWord{"qualification sprint", Session::sprint_qualifying},
    SessionWord{"clasificación sprint", Session::sprint_qualifying},
    SessionWord{"clasificación al sprint", Session::sprint_qualifying},
    SessionWord{"qualifiche sprint", Session::sprint_qualifying},
    SessionWord{"qualificação sprint", Session::sprint_qualifying},
    SessionWord{"classificação sprint", Session::sprint_qualifying},
    SessionWord{"sprint kwalificatie", Session::sprint_qualifying},
    SessionWord{"sprintkwalificatie", Session::sprint_qualifying},
    SessionWord{"fp1", Session::practice1},
    SessionWord{"fp2", Session::practice2},
    SessionWord{"fp3", Session::practice3},
    SessionWord{"fp", Session::practice},
    SessionWord{"free practice", Session::practice},
    SessionWord{"practice", Session::practice},
    SessionWord{"フリープラクティス", Session::practice},
    SessionWord{"フリー走行", Session::practice},
    SessionWord{"freies training", Session::practice},
    SessionWord{"training", Session::practice},
    SessionWord{"essais libres", Session::practice},
    SessionWord{"entrenamientos libres", Session::practice},
    SessionWord{"práctica", Session::practice},
    SessionWord{"prove libere", Session::practice},
    SessionWord{"treino livre", Session::practice},
    SessionWord{"treinos livres", Session::practice},
    SessionWord{"vrije training", Session::practice},
    SessionWord{"qualifying", Session::qualifying},
    SessionWord{"quali", Session::qualifying},
    SessionWord{"予選", Session::qualifying},
    SessionWord{"qualifikation", Session::qualifying},
    SessionWord{"qualifications", Session::qualifying},
    SessionWord{"qualification", Session::qualifying},
    SessionWord{"clasificación", Session::qualifying},
    SessionWord{"qualifiche", Session::qualifying},
    SessionWord{"qualificação", Session::qualifying},
    SessionWord{"classificação", Session::qualifying},
    SessionWord{"kwalificatie", Session::qualifying},
    SessionWord{"sprint", Session::sprint},
    SessionWord{"スプリント", Session::sprint},
    SessionWord{"race", Session::race},
    SessionWord{"grand prix", Session::race},
    SessionWord{"gp", Session::race},
    SessionWord{"グランプリ", Session::race},
    SessionWord{"決勝", Session::race},
    SessionWord{"rennen", Session::race},
    SessionWord{"course", Session::race},
    SessionWord{"carrera", Session::race},
    SessionWord{"gara", Session::race},
    SessionWord{"corrida", Session::race},
    SessionWord{"wedstrijd", Session::race},
};

// A UID's last part, the same in every language.
constexpr std::array uid_sessions{
    SessionWord{"fp1", Session::practice1},
    SessionWord{"fp2", Session::practice2},
    SessionWord{"fp3", Session::practice3},
    SessionWord{"sprintqualifying", Session::sprint_qualifying},
    SessionWord{"sprintshootout", Session::sprint_qualifying},
    SessionWord{"sprint", Session::sprint},
    SessionWord{"qualifying", Session::qualifying},
    SessionWord{"gp", Session::race},
    SessionWord{"race", Session::race},
};

// What names a Grand Prix, in lower case: English, the hosts' languages,
// Japanese.
constexpr std::array grand_prix_words{
    "grand prix"sv, "gp"sv, "gran premio"sv, "grande prémio"sv, "grande prêmio"sv, "großer preis"sv,
    "grosser preis"sv, "magyar nagydíj"sv, "grote prijs"sv, "グランプリ"sv, "ＧＰ"sv, "ｇｐ"sv,
};
// clang-format on

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The number 1..3 written just after a practice word ("Practice 2",
// "フリー走行1", "Essais Libres 2") or just before it ("1. Freies
// Training"); 0 for none.
int practice_number_at(std::string_view text, std::size_t at, std::size_t length)
{
    std::size_t after = at + length;
    while (after < text.size() && text[after] == ' ')
        ++after;
    if (after < text.size() && is_digit(text[after]) &&
        (after + 1 == text.size() || !is_ascii_alnum(text[after + 1])))
        return text[after] - '0';
    std::size_t before = at;
    while (before > 0 && text[before - 1] == ' ')
        --before;
    if (before > 0 && text[before - 1] == '.')
        --before;
    if (before > 0 && is_digit(text[before - 1]) && (before == 1 || !is_ascii_alnum(text[before - 2])))
        return text[before - 1] - '0';
    return 0;
}

// The session that session words name, or none when they name no session.
Session session_of(std::string_view words)
{
    const std::string text = lower(trim(words));
    if (text.empty())
        return Session::none;
    for (const SessionWord &s : session_words) {
        const std::size_t at = find_word(text, s.word);
        if (at == std::string_view::npos)
            continue;
        if (s.session == Session::practice)
            return practice_session(practice_number_at(text, at, s.word.size()));
        return s.session;
    }
    return Session::none;
}

} // namespace

bool names_grand_prix(std::string_view name)
{
    const std::string text = lower(name);
    return std::ranges::any_of(grand_prix_words, [&](std::string_view word) { return contains_word(text, word); });
}

std::optional<UidParts> uid_parts(std::string_view uid)
{
    for (auto at = uid.find("GP"); at != std::string_view::npos; at = uid.find("GP", at + 1)) {
        if (at > 0 && is_ascii_alnum(uid[at - 1]))
            continue;
        std::size_t i = at + 2;
        const auto digits = [&]() {
            const std::size_t from = i;
            while (i < uid.size() && uid[i] >= '0' && uid[i] <= '9')
                ++i;
            return i > from;
        };
        if (!digits() || i >= uid.size() || uid[i] != '_')
            continue;
        ++i;
        if (!digits() || i >= uid.size() || uid[i] != '_')
            continue;
        const std::string_view key = uid.substr(at, i - at);
        std::string part = lower(uid.substr(i + 1));
        std::erase(part, '_');
        for (const SessionWord &s : uid_sessions) {
            if (part == s.word)
                return UidParts{std::string(key), s.session, false};
        }
        return UidParts{std::string(key), Session::none, !part.empty()};
    }
    return std::nullopt;
}

namespace {

// The length of "第3戦" or "第１２戦" (the round) at the start of text; 0 for
// none.
std::size_t round_length(std::string_view text)
{
    constexpr std::string_view dai = "第", sen = "戦";
    if (!text.starts_with(dai))
        return 0;
    std::size_t at = dai.size();
    const std::size_t digits_from = at;
    while (at < text.size()) {
        if (is_digit(text[at])) {
            ++at;
        } else if (text.substr(at).size() >= 3 && text[at] == '\xEF' && text[at + 1] == '\xBC' &&
                   static_cast<unsigned char>(text[at + 2]) >= 0x90 &&
                   static_cast<unsigned char>(text[at + 2]) <= 0x99) {
            at += 3; // a full-width digit
        } else {
            break;
        }
    }
    if (at == digits_from || !text.substr(at).starts_with(sen))
        return 0;
    return at + sen.size();
}

// Takes off what stands before the session words: bracketed status words in
// any language ("(CANCELED)", "(TBC)", "[ABGESAGT]"), the series ("F1:",
// "F1 -", "F1", "FORMULA 1"), the season ("2026") and the round ("第3戦",
// "Round 3"), and the signs between them.
std::string_view strip_prefixes(std::string_view text)
{
    for (bool changed = true; changed;) {
        changed = false;
        text = trim(text);
        for (const auto &[open, close] : {std::pair{'(', ')'}, std::pair{'[', ']'}}) {
            if (text.starts_with(open) && text.find(close) != std::string_view::npos) {
                text.remove_prefix(text.find(close) + 1);
                changed = true;
            }
        }
        // "F1日本グランプリ" writes the series against the name.
        for (std::string_view prefix : {"FORMULA ONE"sv, "FORMULA 1"sv, "F1"sv}) {
            if (istarts_with(text, prefix) &&
                (text.size() == prefix.size() || !is_ascii_alnum(text[prefix.size()]))) {
                text.remove_prefix(prefix.size());
                changed = true;
            }
        }
        if (text.size() > 4 && std::all_of(text.begin(), text.begin() + 4, is_digit) && !is_ascii_alnum(text[4]) &&
            text[4] != '.') {
            text.remove_prefix(4);
            changed = true;
        }
        if (const std::size_t round = round_length(text)) {
            text.remove_prefix(round);
            changed = true;
        }
        for (std::string_view round : {"ROUND "sv, "RD "sv, "RD. "sv}) {
            if (istarts_with(text, round) && text.size() > round.size() && is_digit(text[round.size()])) {
                text.remove_prefix(round.size());
                while (!text.empty() && is_digit(text.front()))
                    text.remove_prefix(1);
                changed = true;
            }
        }
        for (std::string_view sign : {":"sv, "-"sv, "|"sv, "–"sv, "—"sv, "・"sv}) {
            if (text.starts_with(sign)) {
                text.remove_prefix(sign.size());
                changed = true;
            }
        }
    }
    return text;
}

// A name without the season's year at its end ("... GRAND PRIX 2026").
std::string_view strip_year(std::string_view name)
{
    name = trim(name);
    if (name.size() >= 5 && name[name.size() - 5] == ' ' &&
        std::all_of(name.end() - 4, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        name.remove_suffix(5);
    return trim(name);
}

// Where the bracket that closes text's end opens, brackets inside counted;
// npos for none.
std::size_t opening_of_last(std::string_view text)
{
    if (text.empty() || (text.back() != ')' && text.back() != ']'))
        return std::string_view::npos;
    const char close = text.back(), open = close == ')' ? '(' : '[';
    int depth = 0;
    for (std::size_t at = text.size(); at-- > 0;) {
        if (text[at] == close)
            ++depth;
        else if (text[at] == open && --depth == 0)
            return at;
    }
    return std::string_view::npos;
}

// Words of events around a Grand Prix that are no session: they win over the
// session words they hold ("Pre-Race Show", "Course walk", "Drivers' Press
// Conference").
// clang-format off
constexpr std::array other_words{
    "press conference"sv, "pressekonferenz"sv, "conférence de presse"sv, "conferencia de prensa"sv,
    "conferenza stampa"sv, "記者会見"sv, "fan forum"sv, "fan zone"sv, "fanzone"sv, "walk"sv, "show"sv,
    "pre-race"sv, "post-race"sv, "build-up"sv, "preview"sv, "highlights"sv, "parade"sv, "ceremony"sv,
    "interview"sv, "media day"sv, "autograph"sv, "broadcast"sv, "watch party"sv, "ハイライト"sv,
    "トークショー"sv, "番組"sv, "中継"sv, "放送"sv,
};

// Words that name the whole weekend ("Japanese Grand Prix - Race Weekend").
constexpr std::array weekend_words{
    "weekend"sv, "week-end"sv, "wochenende"sv, "fin de semana"sv, "fine settimana"sv, "fim de semana"sv,
    "週末"sv, "ウィークエンド"sv,
};
// clang-format on

bool has_any(std::string_view words, std::span<const std::string_view> list)
{
    const std::string text = lower(words);
    return std::ranges::any_of(list, [&](std::string_view word) { return contains_word(text, word); });
}

// Other series that combined motorsport feeds carry beside Formula One's
// sessions, often with the Grand Prix's name: "F2: Sprint Race (Bahrain
// Grand Prix)".
// clang-format off
constexpr std::array other_series_words{
    "f2"sv, "f3"sv, "formula 2"sv, "formula 3"sv, "formula two"sv, "formula three"sv, "f1 academy"sv,
    "f1アカデミー"sv, "porsche supercup"sv, "porsche carrera cup"sv, "supercup"sv, "w series"sv,
    "formula e"sv, "formula regional"sv, "formula 4"sv, "f4"sv, "ポルシェ"sv,
};
// clang-format on

// Text without brackets at its end that name neither a Grand Prix nor a
// session nor the weekend: a status or a place, "(TBC)", "(Suzuka)",
// "(鈴鹿)", "(Bahrain)" after "Sakhir Grand Prix". A bracket with a number
// ("(Day 1)") is something else and stays.
std::string_view strip_trailing_brackets(std::string_view text)
{
    for (text = trim(text);;) {
        const std::size_t open = opening_of_last(text);
        if (open == std::string_view::npos || trim(text.substr(0, open)).empty())
            return text;
        const std::string_view inside = text.substr(open + 1, text.size() - open - 2);
        if (names_grand_prix(inside) || session_of(inside) != Session::none || has_any(inside, weekend_words) ||
            std::ranges::any_of(inside, is_digit))
            return text;
        text = trim(text.substr(0, open));
    }
}

// A Grand Prix's name as the file gives it, without a status or a place in
// brackets at its end and without the season's year.
std::string_view tidy_name(std::string_view name)
{
    return strip_trailing_brackets(strip_year(strip_trailing_brackets(name)));
}

// The length of the session words that text starts with, with the
// practice's number ("FP1 ", "Qualifying ", "フリー走行1 "); 0 for none.
// The words of a Grand Prix ("Grand Prix de Monaco") are its name.
std::size_t leading_session_length(std::string_view text)
{
    const std::string lowered = lower(text); // as long as text
    for (const SessionWord &s : session_words) {
        if (!lowered.starts_with(s.word) || !word_at(lowered, 0, s.word) ||
            std::ranges::find(grand_prix_words, s.word) != grand_prix_words.end())
            continue;
        std::size_t end = s.word.size();
        std::size_t after = end;
        while (after < text.size() && text[after] == ' ')
            ++after;
        if (s.session == Session::practice && after < text.size() && is_digit(text[after]) &&
            (after + 1 == text.size() || !is_ascii_alnum(text[after + 1])))
            end = after + 1;
        return end;
    }
    return 0;
}

// The words beside a Grand Prix's name: a session, the weekend, or
// something else.
Summary beside_name(std::string_view name, std::string_view words)
{
    if (has_any(words, weekend_words))
        return {std::string(tidy_name(name)), Session::none, false, true};
    const Session session = session_of(words);
    return {std::string(tidy_name(name)), session, session == Session::none && !trim(words).empty(), false};
}

// Where the last word naming a Grand Prix ends in text; npos for none.
std::size_t end_of_grand_prix_words(std::string_view text)
{
    const std::string lowered = lower(text); // as long as text
    std::size_t end = std::string_view::npos;
    for (std::string_view word : grand_prix_words) {
        for (auto at = lowered.find(word); at != std::string::npos; at = lowered.find(word, at + 1)) {
            if (word_at(lowered, at, word) && (end == std::string_view::npos || at + word.size() > end))
                end = at + word.size();
        }
    }
    return end;
}

} // namespace

// "F1: Qualifying (Japanese Grand Prix)", "日本GP (予選)", "FORMULA 1 ...
// 2026 - Race", "日本GP フリー走行1", "Monaco Grand Prix".
Summary read_summary(std::string_view summary)
{
    if (has_any(summary, other_series_words)) {
        Summary other{std::string(tidy_name(strip_prefixes(summary))), Session::none, true, false, true};
        other.other_series = true;
        return other;
    }
    Summary read = [&]() -> Summary {
        const std::string_view text = strip_trailing_brackets(strip_prefixes(summary));
        if (text.ends_with(')')) {
            const auto open = opening_of_last(text);
            if (open != std::string_view::npos && open > 0) {
                const std::string_view words = text.substr(0, open);
                const std::string_view inside = text.substr(open + 1, text.size() - open - 2);
                if (!names_grand_prix(inside) && names_grand_prix(words) &&
                    (session_of(inside) != Session::none || has_any(inside, weekend_words)))
                    return beside_name(words, inside);
                return beside_name(inside, words);
            }
        }
        for (std::string_view separator : {" - "sv, " – "sv, " | "sv, ": "sv}) {
            const auto at = text.rfind(separator);
            if (at == std::string_view::npos)
                continue;
            const std::string_view before = text.substr(0, at);
            const std::string_view after = text.substr(at + separator.size());
            // After a dash, any words: "Japanese Grand Prix - Drivers' Press
            // Conference" is no race.
            const bool dash = separator != ": "sv;
            if (names_grand_prix(before) && !names_grand_prix(after) &&
                (dash || session_of(after) != Session::none || has_any(after, weekend_words)))
                return beside_name(strip_prefixes(before), after);
            if (names_grand_prix(after) && (session_of(before) != Session::none || has_any(before, weekend_words)))
                return beside_name(after, before);
        }
        // Session words before the name, with no separator: "FP1 Japanese
        // Grand Prix", "予選 日本GP".
        if (const std::size_t length = leading_session_length(text)) {
            const std::string_view after = strip_prefixes(text.substr(length));
            if (names_grand_prix(after))
                return beside_name(after, text.substr(0, length));
        }
        // Session words after the name, with no separator: "日本GP 予選".
        if (const std::size_t end = end_of_grand_prix_words(text); end != std::string_view::npos) {
            const std::string_view after = text.substr(end);
            if (session_of(after) != Session::none || has_any(after, weekend_words))
                return beside_name(text.substr(0, end), after);
        }
        return {std::string(tidy_name(text)), Session::none, false, false};
    }();
    if (has_any(summary, other_words))
        read.session = Session::none, read.unknown_session = true, read.weekend = false, read.other = true;
    return read;
}

} // namespace toriv
