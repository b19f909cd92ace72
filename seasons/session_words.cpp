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
// words (practice_number_at()).
// clang-format off
constexpr std::array session_words{
    SessionWord{"sprint qualifying", Session::sprint_qualifying},
    SessionWord{"sprint shootout", Session::sprint_qualifying},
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
                return UidParts{std::string(key), s.session};
        }
        return UidParts{std::string(key), Session::none};
    }
    return std::nullopt;
}

namespace {

// Takes off what stands before the session words: bracketed status words in
// any language ("(CANCELED)", "(TBC)", "[ABGESAGT]") and "F1:"/"FORMULA 1".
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
        for (std::string_view prefix : {"F1:"sv, "F1 -"sv, "FORMULA 1"sv, "FORMULA ONE"sv}) {
            if (istarts_with(text, prefix)) {
                text.remove_prefix(prefix.size());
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

// The words beside a Grand Prix's name: a session, the weekend, or
// something else.
Summary beside_name(std::string_view name, std::string_view words)
{
    if (has_any(words, weekend_words))
        return {std::string(strip_year(name)), Session::none, false, true};
    const Session session = session_of(words);
    return {std::string(strip_year(name)), session, session == Session::none && !trim(words).empty(), false};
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
    Summary read = [&]() -> Summary {
        std::string_view text = strip_prefixes(summary);
        if (text.ends_with(')')) {
            const auto open = text.rfind('(');
            if (open != std::string_view::npos && open > 0) {
                const std::string_view words = text.substr(0, open);
                const std::string_view inside = text.substr(open + 1, text.size() - open - 2);
                if (!names_grand_prix(inside) && names_grand_prix(words) &&
                    (session_of(inside) != Session::none || has_any(inside, weekend_words)))
                    return beside_name(words, inside);
                return beside_name(inside, words);
            }
        }
        for (std::string_view separator : {" - "sv, " – "sv, ": "sv}) {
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
        // Session words after the name, with no separator: "日本GP 予選".
        if (const std::size_t end = end_of_grand_prix_words(text); end != std::string_view::npos) {
            const std::string_view after = text.substr(end);
            if (session_of(after) != Session::none || has_any(after, weekend_words))
                return beside_name(text.substr(0, end), after);
        }
        return {std::string(strip_year(text)), Session::none, false, false};
    }();
    if (has_any(summary, other_words))
        read.session = Session::none, read.unknown_session = true, read.weekend = false, read.other = true;
    return read;
}

} // namespace toriv
