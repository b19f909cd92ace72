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

bool contains_word(std::string_view text, std::string_view word)
{
    for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        if (word_at(text, at, word))
            return true;
    }
    return false;
}

struct SessionWord {
    std::string_view word; // lower case
    DayKind kind;
};

// Session words, most specific first: "sprint qualifying" before "sprint"
// and "qualifying". Sprint qualifying counts as qualifying.
// clang-format off
constexpr std::array session_words{
    SessionWord{"sprint qualifying", DayKind::qualifying},
    SessionWord{"sprint shootout", DayKind::qualifying},
    SessionWord{"sprint-qualifying", DayKind::qualifying},
    SessionWord{"スプリント予選", DayKind::qualifying},
    SessionWord{"スプリントシュートアウト", DayKind::qualifying},
    SessionWord{"sprint-qualifikation", DayKind::qualifying},
    SessionWord{"sprint qualifikation", DayKind::qualifying},
    SessionWord{"qualifications sprint", DayKind::qualifying},
    SessionWord{"qualification sprint", DayKind::qualifying},
    SessionWord{"clasificación sprint", DayKind::qualifying},
    SessionWord{"clasificación al sprint", DayKind::qualifying},
    SessionWord{"qualifiche sprint", DayKind::qualifying},
    SessionWord{"qualificação sprint", DayKind::qualifying},
    SessionWord{"classificação sprint", DayKind::qualifying},
    SessionWord{"sprint kwalificatie", DayKind::qualifying},
    SessionWord{"sprintkwalificatie", DayKind::qualifying},
    SessionWord{"fp1", DayKind::free_practice},
    SessionWord{"fp2", DayKind::free_practice},
    SessionWord{"fp3", DayKind::free_practice},
    SessionWord{"practice", DayKind::free_practice},
    SessionWord{"フリープラクティス", DayKind::free_practice},
    SessionWord{"フリー走行", DayKind::free_practice},
    SessionWord{"freies training", DayKind::free_practice},
    SessionWord{"training", DayKind::free_practice},
    SessionWord{"essais libres", DayKind::free_practice},
    SessionWord{"entrenamientos libres", DayKind::free_practice},
    SessionWord{"práctica", DayKind::free_practice},
    SessionWord{"prove libere", DayKind::free_practice},
    SessionWord{"treino livre", DayKind::free_practice},
    SessionWord{"treinos livres", DayKind::free_practice},
    SessionWord{"vrije training", DayKind::free_practice},
    SessionWord{"qualifying", DayKind::qualifying},
    SessionWord{"予選", DayKind::qualifying},
    SessionWord{"qualifikation", DayKind::qualifying},
    SessionWord{"qualifications", DayKind::qualifying},
    SessionWord{"qualification", DayKind::qualifying},
    SessionWord{"clasificación", DayKind::qualifying},
    SessionWord{"qualifiche", DayKind::qualifying},
    SessionWord{"qualificação", DayKind::qualifying},
    SessionWord{"classificação", DayKind::qualifying},
    SessionWord{"kwalificatie", DayKind::qualifying},
    SessionWord{"sprint", DayKind::sprint},
    SessionWord{"スプリント", DayKind::sprint},
    SessionWord{"race", DayKind::race},
    SessionWord{"grand prix", DayKind::race},
    SessionWord{"gp", DayKind::race},
    SessionWord{"グランプリ", DayKind::race},
    SessionWord{"決勝", DayKind::race},
    SessionWord{"rennen", DayKind::race},
    SessionWord{"course", DayKind::race},
    SessionWord{"carrera", DayKind::race},
    SessionWord{"gara", DayKind::race},
    SessionWord{"corrida", DayKind::race},
    SessionWord{"wedstrijd", DayKind::race},
};

// A UID's last part, the same in every language.
constexpr std::array uid_sessions{
    SessionWord{"fp1", DayKind::free_practice},
    SessionWord{"fp2", DayKind::free_practice},
    SessionWord{"fp3", DayKind::free_practice},
    SessionWord{"sprintqualifying", DayKind::qualifying},
    SessionWord{"sprintshootout", DayKind::qualifying},
    SessionWord{"sprint", DayKind::sprint},
    SessionWord{"qualifying", DayKind::qualifying},
    SessionWord{"gp", DayKind::race},
    SessionWord{"race", DayKind::race},
};

// What names a Grand Prix, in lower case: English, the hosts' languages,
// Japanese.
constexpr std::array grand_prix_words{
    "grand prix"sv, "gp"sv, "gran premio"sv, "grande prémio"sv, "grande prêmio"sv, "großer preis"sv,
    "grosser preis"sv, "magyar nagydíj"sv, "grote prijs"sv, "グランプリ"sv, "ＧＰ"sv, "ｇｐ"sv,
};
// clang-format on

// The session that session words name, or none when they name no session.
DayKind session_of(std::string_view words)
{
    const std::string text = lower(trim(words));
    if (text.empty())
        return DayKind::none;
    for (const SessionWord &s : session_words) {
        if (contains_word(text, s.word))
            return s.kind;
    }
    return DayKind::none;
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
                return UidParts{std::string(key), s.kind};
        }
        return UidParts{std::string(key), DayKind::none};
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
        return {std::string(strip_year(name)), DayKind::none, false, true};
    const DayKind kind = session_of(words);
    return {std::string(strip_year(name)), kind, kind == DayKind::none && !trim(words).empty(), false};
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
                    (session_of(inside) != DayKind::none || has_any(inside, weekend_words)))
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
                (dash || session_of(after) != DayKind::none || has_any(after, weekend_words)))
                return beside_name(strip_prefixes(before), after);
            if (names_grand_prix(after) && (session_of(before) != DayKind::none || has_any(before, weekend_words)))
                return beside_name(after, before);
        }
        // Session words after the name, with no separator: "日本GP 予選".
        if (const std::size_t end = end_of_grand_prix_words(text); end != std::string_view::npos) {
            const std::string_view after = text.substr(end);
            if (session_of(after) != DayKind::none || has_any(after, weekend_words))
                return beside_name(text.substr(0, end), after);
        }
        return {std::string(strip_year(text)), DayKind::none, false, false};
    }();
    if (has_any(summary, other_words))
        read.kind = DayKind::none, read.unknown_session = true, read.weekend = false, read.other = true;
    return read;
}

} // namespace toriv
