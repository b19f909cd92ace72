#include "seasons/season_file.h"

#include "seasons/grand_prix_names.h"
#include "seasons/ical.h"

#include <unicode/timezone.h>
#include <unicode/ucal.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>
#include <utility>
#include <variant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toriv {
namespace {

using namespace std::chrono;
using namespace std::string_view_literals;

// libical's parser costs the square of a logical line's length (a 256 KiB
// line takes it 7 ms, 1 MiB a fifth of a second); a description of a real
// Grand Prix is under 2 KiB.
constexpr std::size_t max_line_bytes = 16 * 1024;
// libical spends about a microsecond on each line, folded or blank; a full
// season with time zones and descriptions has under 5,000, and at this bound
// the worst file takes 30 ms here.
constexpr int max_lines = 10000;
// libical looks for the end of a line's parameters anew for each one, so
// their cost grows with their number times the line's length; a season's
// lines have one or two (TZID, VALUE), an invitee's half a dozen.
constexpr int max_line_parameters = 16;
// libical makes a property of each value of a list (CATEGORIES, RDATE, any
// X- property; up to 500 a line), copies the line's parameters into each,
// and keeps each parameter as an object: about 0.1 µs a value and 0.2 µs a
// parameter here. Both are counted over the file, a value once for its
// property and once for each parameter copied with it; a season has a few
// hundred, and at this bound they cost the worst file 5 ms.
constexpr long max_list_items = 20000;
// libical frees components recursively; a season needs three levels
// (VCALENDAR, VTIMEZONE, STANDARD).
constexpr int max_depth = 8;
// Formula One began in 1950; dates far outside its seasons are typing errors
// or attacks, and libical expands a zone up to the latest year it converts.
constexpr int first_year = 1950;
constexpr int last_year = 2099;
// Observances older than the calendar reform make no sense; zones written on
// Windows start in 1601.
constexpr int first_zone_year = 1583;
// libical 3.0 expands a zone's rules from each observance's start to five
// years past the latest year converted (and past today), at about 12 µs an
// occurrence here (it works each one out through ICU's calendar), then keeps
// them. Rules that go on every year are started the year before the first
// time converted, so a season's zones make a few hundred occurrences; this
// bound keeps the worst file, with times from 1950 to 2099, near 30 ms.
constexpr long max_zone_occurrences = 3000;
// Fixed dates (observances without a rule, and RDATEs) in the file's zones:
// a zone with its whole history has a few hundred.
constexpr int max_zone_fixed_dates = 2000;
// A weekend as one event; longer ones are not a Grand Prix.
constexpr int max_weekend_days = 7;
// Zones a file names without defining them, looked up in the system's zone
// database: libical takes about 5 ms to load each.
constexpr int max_system_zones = 16;

// ---------------------------------------------------------------------------
// Text

constexpr char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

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

bool iequals(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

bool istarts_with(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && iequals(text.substr(0, prefix.size()), prefix);
}

std::string_view trim(std::string_view text)
{
    constexpr std::string_view space = " \t\r\n";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

bool is_ascii_alnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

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

bool valid_utf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        char32_t min = 0;
        char32_t code = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2, min = 0x80, code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3, min = 0x800, code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4, min = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        if (text.size() - i < static_cast<std::size_t>(length))
            return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The bytes, before libical sees them

// The parameters of a line and the values of its list, as libical's parser
// finds them: parameters end at the first ':' outside double quotes, values
// are split at each ',' after it; a backslash keeps either from separating.
struct LineItems {
    long parameters = 0;
    long values = 0; // extra values, beyond the first
};

LineItems line_items(std::string_view line, std::size_t name_end)
{
    LineItems items;
    bool quoted = false;
    std::size_t at = name_end;
    for (; at < line.size(); ++at) {
        const char c = line[at];
        const bool escaped = at > 0 && line[at - 1] == '\\';
        if (c == '"' && !escaped)
            quoted = !quoted;
        else if (quoted || escaped)
            continue;
        else if (c == ';')
            ++items.parameters;
        else if (c == ':')
            break;
    }
    for (++at; at < line.size(); ++at) {
        if (line[at] == ',' && line[at - 1] != '\\')
            ++items.values;
    }
    return items;
}

// One pass over the logical lines (folds joined, a fold's leading space or
// tab taken off): what libical cannot be trusted with is refused here.
Reason check_bytes(std::string_view bytes)
{
    if (bytes.empty())
        return {Refusal::empty};
    if (bytes.size() > max_season_file_bytes)
        return {Refusal::over_size};
    if (bytes.find('\0') != std::string_view::npos)
        return {Refusal::nul_bytes};

    std::string line;
    bool seen_first = false;
    bool closed = false;
    int depth = 0;
    int lines = 0;
    long list_items = 0;
    Reason reason;
    const auto end_line = [&]() {
        if (line.find_first_not_of(" \t") == std::string::npos)
            return true;
        // Read as libical reads a line: the name up to the first ':' or ';',
        // without the blanks after it, but with anything before it ("\rEND"
        // is no END to libical, and an END it did not see begin makes it
        // complain on stderr).
        // A line without either names nothing.
        const std::size_t separator = line.find_first_of(":;");
        std::string_view name = std::string_view(line).substr(0, separator == std::string::npos ? 0 : separator);
        name = name.substr(0, name.find_last_not_of(" \t\r\v\f") + 1);
        if (!seen_first) {
            seen_first = true;
            if (!iequals(name, "BEGIN") || !iequals(trim(line.substr(name.size())), ":VCALENDAR")) {
                reason = {Refusal::not_icalendar};
                return false;
            }
        }
        if (line.size() > max_line_bytes) {
            reason = {Refusal::long_line, static_cast<int>(max_line_bytes / 1024)};
            return false;
        }
        if (!valid_utf8(line)) {
            reason = {Refusal::not_utf8};
            return false;
        }
        if (separator != std::string::npos) {
            const LineItems items = line_items(line, separator);
            if (items.parameters > max_line_parameters) {
                reason = {Refusal::too_many_parameters, max_line_parameters};
                return false;
            }
            list_items += items.parameters + items.values * (items.parameters + 1);
            if (list_items > max_list_items) {
                reason = {Refusal::too_many_list_values, static_cast<int>(max_list_items)};
                return false;
            }
        }
        if (iequals(name, "BEGIN")) {
            if (++depth > max_depth) {
                reason = {Refusal::nested_too_deeply};
                return false;
            }
        } else if (iequals(name, "END")) {
            if (depth == 0) {
                reason = {Refusal::not_icalendar};
                return false;
            }
            --depth;
            if (depth == 0)
                closed = iequals(trim(line), "END:VCALENDAR");
        }
        return true;
    };

    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view physical = bytes.substr(at, end - at);
        at = end + 1;
        // Blank lines and empty folds cost libical as much as any.
        if (++lines > max_lines)
            return {Refusal::too_many_lines, max_lines};
        if (physical.ends_with('\r'))
            physical.remove_suffix(1);
        if (!physical.empty() && (physical[0] == ' ' || physical[0] == '\t') && seen_first) {
            line.append(physical.substr(1));
            // A fold may not make a line longer than the limit either, and
            // the check must not wait for a line of a megabyte to end.
            if (line.size() > max_line_bytes)
                return {Refusal::long_line, static_cast<int>(max_line_bytes / 1024)};
            continue;
        }
        if (!end_line())
            return reason;
        line.assign(physical);
    }
    if (!end_line())
        return reason;
    if (!seen_first)
        return {Refusal::empty};
    if (!closed || depth != 0)
        return {Refusal::truncated};
    return {};
}

// ---------------------------------------------------------------------------
// Time zones, before any time is converted

int count(const short *values, int size)
{
    int n = 0;
    while (n < size && values[n] != ICAL_RECURRENCE_ARRAY_MAX)
        ++n;
    return n;
}

// The years of the times a calendar gives in its zones.
struct ZonedYears {
    int earliest;
    int latest;
};

// Whether an observance's rules give the same changes every year, whatever
// the year they start in: yearly, every year, without end. libical can then
// start them the year before the first time converted instead of in 1601
// or 1970, which spares it most of its work.
bool starts_any_year(icalcomponent *observance, const icaltimetype &from)
{
    if (from.month == 2 && from.day == 29)
        return false;
    bool any = false;
    for (icalproperty *rule_property : ical::properties(observance, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype rule = icalproperty_get_rrule(rule_property);
        if (rule.freq != ICAL_YEARLY_RECURRENCE || rule.interval != 1 || rule.count != 0 ||
            !icaltime_is_null_time(rule.until))
            return false;
        any = true;
    }
    return any;
}

// The year libical is to start an observance's rules in.
int start_year(icalcomponent *observance, const icaltimetype &from, const ZonedYears &years)
{
    return starts_any_year(observance, from) ? std::max(from.year, years.earliest - 1) : from.year;
}

// Whether libical can expand a calendar's zones in little time for the
// years given: each observance starts in a sane year, each rule is yearly
// on a few months and on given days of them, and all of them together make
// a bounded number of occurrences.
bool zones_are_cheap(icalcomponent *calendar, const ZonedYears &years)
{
    // libical covers five years past the one it is asked about.
    const int end_year = years.latest + 5;
    long occurrences = 0;
    int fixed_dates = 0;
    for (icalcomponent *zone : ical::children(calendar, ICAL_VTIMEZONE_COMPONENT)) {
        for (icalcomponent *observance : ical::children(zone, ICAL_ANY_COMPONENT)) {
            icalproperty *start = icalcomponent_get_first_property(observance, ICAL_DTSTART_PROPERTY);
            if (!start)
                return false;
            const icaltimetype from = icalproperty_get_dtstart(start);
            if (icaltime_is_null_time(from) || from.year < first_zone_year || from.year > last_year + 5)
                return false;
            const int first = start_year(observance, from, years);
            if (icalcomponent_get_first_property(observance, ICAL_EXRULE_PROPERTY))
                return false;
            ++fixed_dates;
            for (icalproperty *date : ical::properties(observance, ICAL_RDATE_PROPERTY)) {
                (void)date;
                ++fixed_dates;
            }
            for (icalproperty *rule_property : ical::properties(observance, ICAL_RRULE_PROPERTY)) {
                const icalrecurrencetype rule = icalproperty_get_rrule(rule_property);
                if (rule.freq != ICAL_YEARLY_RECURRENCE)
                    return false;
                if (count(rule.by_second, ICAL_BY_SECOND_SIZE) || count(rule.by_minute, ICAL_BY_MINUTE_SIZE) ||
                    count(rule.by_hour, ICAL_BY_HOUR_SIZE) || count(rule.by_year_day, ICAL_BY_YEARDAY_SIZE) ||
                    count(rule.by_week_no, ICAL_BY_WEEKNO_SIZE) || count(rule.by_set_pos, ICAL_BY_SETPOS_SIZE))
                    return false;
                const int months = count(rule.by_month, ICAL_BY_MONTH_SIZE);
                const int days = count(rule.by_day, ICAL_BY_DAY_SIZE);
                const int month_days = count(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
                if (months > 2 || days > 7 || month_days > 7 || ((days || month_days) && !months))
                    return false;
                // "Every Sunday of March" is thirty changes a year; a
                // weekday needs its place in the month ("-1SU") or days of
                // the month to fall among ("FR" of 23..29).
                const bool placed = std::all_of(rule.by_day, rule.by_day + days,
                                                [](short d) { return icalrecurrencetype_day_position(d) != 0; });
                if (days && !placed && !month_days)
                    return false;
                // Weekdays without a place among days of the month are
                // tried on each of those days: "MO,...,SU" of 1..7 is seven
                // changes a month.
                const int per_year = std::max(1, months) * (days && placed ? days : month_days ? month_days : 2);
                int last = end_year;
                if (!icaltime_is_null_time(rule.until))
                    last = std::min(rule.until.year, end_year);
                occurrences += static_cast<long>(std::max(0, last - first + 1)) * per_year;
                if (occurrences > max_zone_occurrences)
                    return false;
            }
        }
    }
    return fixed_dates <= max_zone_fixed_dates;
}

// ---------------------------------------------------------------------------
// Sessions and names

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

bool names_grand_prix(std::string_view name)
{
    const std::string text = lower(name);
    return std::ranges::any_of(grand_prix_words, [&](std::string_view word) { return contains_word(text, word); });
}

// The UID form "...#GP17_2026_qualifying": the Grand Prix ("GP17_2026") and
// the session's part.
struct UidParts {
    std::string grand_prix;
    DayKind kind = DayKind::none;
};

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

struct Summary {
    std::string name; // the Grand Prix, without session words
    DayKind kind = DayKind::none;
    bool unknown_session = false; // words that name no session known
    bool weekend = false;         // words that name the whole weekend
    bool other = false;           // words of an event that is no session
};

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

// ---------------------------------------------------------------------------
// Dates and times

struct Start {
    SessionStart start;
    bool all_day = false;
    // The time as written, read as if in UTC: what a floating time's length
    // is measured in.
    sys_seconds as_written{};
};

std::optional<year_month_day> civil_date(const icaltimetype &t)
{
    if (t.year < first_year || t.year > last_year)
        return std::nullopt;
    const year_month_day day{year{t.year}, month{static_cast<unsigned>(t.month)},
                             std::chrono::day{static_cast<unsigned>(t.day)}};
    if (t.month < 1 || t.day < 1 || !day.ok())
        return std::nullopt;
    return day;
}

bool valid_time(const icaltimetype &t)
{
    return t.is_date ||
           (t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60);
}

// A DTSTART's or DTEND's value; null for a value of another type (a PERIOD),
// whose fields libical would hand out as a date all the same.
icaltimetype datetime_of(icalproperty *property)
{
    icalvalue *value = icalproperty_get_value(property);
    if (!value || (icalvalue_isa(value) != ICAL_DATETIME_VALUE && icalvalue_isa(value) != ICAL_DATE_VALUE))
        return icaltime_null_time();
    return icalvalue_get_datetime(value);
}

// A zone name of the shape the system's zone database uses: parts of
// letters, digits, '_', '+' and '-' joined by '/', at most 64 characters.
// Only such a name is looked up: libical opens the file of that name below
// the system's zone folder, and "../../../etc/passwd" or a FIFO must never
// be reached.
bool iana_shaped(std::string_view name)
{
    if (name.empty() || name.size() > 64 || name.front() == '/' || name.back() == '/' ||
        name.find("//") != std::string_view::npos)
        return false;
    return std::ranges::all_of(
        name, [](char c) { return is_ascii_alnum(c) || c == '_' || c == '+' || c == '-' || c == '/'; });
}

// The system's zone of an IANA name, or of an equivalent name where the
// system lacks this one (Debian 13 keeps Asia/Calcutta and Europe/Kiev
// only in tzdata-legacy).
icaltimezone *system_zone(const std::string &name)
{
    if (!iana_shaped(name))
        return nullptr;
    if (icaltimezone *zone = icaltimezone_get_builtin_timezone(name.c_str()))
        return zone;
    const icu::UnicodeString id = icu::UnicodeString::fromUTF8(name);
    const int equivalents = icu::TimeZone::countEquivalentIDs(id);
    for (int i = 0; i < equivalents && i < 8; ++i) {
        std::string other;
        icu::TimeZone::getEquivalentID(id, i).toUTF8String(other);
        if (other != name && iana_shaped(other))
            if (icaltimezone *zone = icaltimezone_get_builtin_timezone(other.c_str()))
                return zone;
    }
    return nullptr;
}

// The IANA name ICU gives a Windows zone name ("Tokyo Standard Time", as
// Outlook writes TZID); empty for none.
std::string iana_of_windows(std::string_view name)
{
    if (name.empty() || name.size() > 64)
        return {};
    const icu::UnicodeString windows =
        icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    UChar iana[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucal_getTimeZoneIDForWindowsID(windows.getBuffer(), windows.length(), nullptr, iana, 128, &status);
    if (U_FAILURE(status) || length <= 0 || length >= 128)
        return {};
    std::string out;
    icu::UnicodeString(iana, length).toUTF8String(out);
    return out;
}

bool is_utc_name(std::string_view tzid)
{
    return tzid == "UTC" || tzid == "GMT" || tzid == "Etc/UTC" || tzid == "Etc/GMT" || tzid == "Z";
}

// The zones of a calendar by TZID: its own VTIMEZONEs, else the system's
// zone of an IANA or Windows name, at most max_system_zones of them a file.
// libical expands a zone's changes up to the year it is asked about and
// expands them all again for a later year, so each zone is first asked
// about the latest year the calendar converts.
class Zones {
public:
    Zones(icalcomponent *calendar, const ZonedYears &years, int &system_zones_looked_up)
        : latest_year_(years.latest), looked_up_(system_zones_looked_up)
    {
        for (icalcomponent *vtimezone : ical::children(calendar, ICAL_VTIMEZONE_COMPONENT)) {
            icalproperty *id = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY);
            const char *tzid = id ? icalproperty_get_tzid(id) : nullptr;
            if (!tzid || std::ranges::any_of(zones_, [&](const Zone &z) { return z.tzid == tzid; }))
                continue;
            ical::Component copy(icalcomponent_new_clone(vtimezone));
            if (!copy)
                continue;
            for (icalcomponent *observance : ical::children(copy.get(), ICAL_ANY_COMPONENT)) {
                icalproperty *start = icalcomponent_get_first_property(observance, ICAL_DTSTART_PROPERTY);
                if (!start)
                    continue;
                icaltimetype from = icalproperty_get_dtstart(start);
                from.year = start_year(observance, from, years);
                icalproperty_set_dtstart(start, from);
            }
            if (ical::Timezone zone = ical::zone_from(std::move(copy)))
                zones_.push_back({tzid, std::move(zone), nullptr, false});
        }
        // Google Calendar's name for the zone of the calendar's floating
        // times.
        for (icalproperty *x : ical::properties(calendar, ICAL_X_PROPERTY)) {
            const char *name = icalproperty_get_x_name(x);
            const char *value = icalproperty_get_x(x);
            if (name && value && iequals(name, "X-WR-TIMEZONE")) {
                floating_ = trim(value);
                break;
            }
        }
    }

    // The zone of a TZID, none for one unknown; Skip::too_many_zones past
    // the bound.
    std::variant<icaltimezone *, Skip> find(std::string_view tzid)
    {
        for (Zone &z : zones_) {
            if (z.tzid != tzid)
                continue;
            if (!z.expanded) {
                icaltimetype latest = icaltime_null_time();
                latest.year = latest_year_, latest.month = 12, latest.day = 31;
                int is_daylight = 0;
                icaltimezone_get_utc_offset(z.get(), &latest, &is_daylight);
                z.expanded = true;
            }
            return z.get();
        }
        // Each zone costs libical about 5 ms to load.
        if (looked_up_ >= max_system_zones)
            return Skip::too_many_zones;
        ++looked_up_;
        const std::string name(tzid);
        icaltimezone *zone = system_zone(name);
        if (!zone)
            zone = system_zone(iana_of_windows(name));
        zones_.push_back({name, nullptr, zone, true});
        return zone;
    }

    // The zone of floating times, when the calendar names one; empty else.
    std::string_view floating() const { return floating_; }

private:
    struct Zone {
        std::string tzid;
        ical::Timezone own;             // from the file
        icaltimezone *system = nullptr; // libical's, kept by it
        bool expanded;
        icaltimezone *get() const { return own ? own.get() : system; }
    };
    std::vector<Zone> zones_;
    std::string floating_;
    int latest_year_;
    int &looked_up_;
};

// The years of the times in zones that the calendar holds; the latest at
// least this year, which libical expands to in any case.
ZonedYears zoned_years(icalcomponent *calendar)
{
    const auto today = year_month_day{floor<days>(system_clock::now())}.year();
    int latest = std::clamp(static_cast<int>(today), first_year, last_year);
    int earliest = last_year;
    for (icalcomponent *event : ical::children(calendar, ICAL_VEVENT_COMPONENT)) {
        for (const icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY}) {
            icalproperty *p = icalcomponent_get_first_property(event, kind);
            if (!p || ical::tzid(p).empty())
                continue;
            const icaltimetype t = datetime_of(p);
            if (t.year >= first_year && t.year <= last_year) {
                latest = std::max(latest, t.year);
                earliest = std::min(earliest, t.year);
            }
        }
    }
    return {std::min(earliest, latest), latest};
}

// When a DTSTART or DTEND starts, checked, in UTC or as it stands.
std::variant<Start, Skip> read_time(icalproperty *property, Zones &zones)
{
    const icaltimetype t = datetime_of(property);
    if (icaltime_is_null_time(t))
        return Skip::invalid_date;
    const auto date = civil_date(t);
    if (!date || !valid_time(t))
        return Skip::invalid_date;
    if (t.is_date)
        return Start{{false, {}, *date}, true, sys_days{*date}};
    const sys_seconds local = sys_days{*date} + hours{t.hour} + minutes{t.minute} + seconds{t.second};
    if (icaltime_is_utc(t))
        return Start{{true, local, {}}, false, local};
    const std::string named = ical::tzid(property);
    std::string_view tzid = named;
    if (named.empty()) {
        if (zones.floating().empty())
            return Start{{false, {}, *date}, false, local};
        tzid = zones.floating();
    }
    if (is_utc_name(tzid))
        return Start{{true, local, {}}, false, local};
    const auto found = zones.find(tzid);
    if (const Skip *why = std::get_if<Skip>(&found))
        return *why;
    icaltimezone *zone = std::get<icaltimezone *>(found);
    if (!zone) {
        // A floating time in a zone nobody knows stays as it stands.
        if (named.empty())
            return Start{{false, {}, *date}, false, local};
        return Skip::unknown_zone;
    }
    icaltimetype at = t;
    at.zone = nullptr;
    int is_daylight = 0;
    const int offset = icaltimezone_get_utc_offset(zone, &at, &is_daylight);
    if (offset < -24 * 3600 || offset > 24 * 3600)
        return Skip::unknown_zone;
    return Start{{true, local - seconds{offset}, {}}, false, local};
}

// How long an event lasts, from its DTEND or DURATION; zero without either.
std::variant<seconds, Skip> length_of(icalcomponent *event, const Start &start, Zones &zones)
{
    if (icalproperty *dtend = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        const auto read = read_time(dtend, zones);
        if (const Skip *why = std::get_if<Skip>(&read))
            return *why;
        const Start &end = std::get<Start>(read);
        if (end.all_day != start.all_day || end.start.zoned != start.start.zoned)
            return Skip::invalid_date;
        const seconds length =
            start.start.zoned ? end.start.instant - start.start.instant : end.as_written - start.as_written;
        return std::max(length, seconds{0});
    }
    if (icalproperty *duration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        const icaldurationtype d = icalproperty_get_duration(duration);
        if (d.is_neg || d.weeks > 1000 || d.days > 10000 || d.hours > 100000 || d.minutes > 1000000 ||
            d.seconds > 100000000)
            return Skip::invalid_date;
        return weeks{d.weeks} + days{d.days} + hours{d.hours} + minutes{d.minutes} + seconds{d.seconds};
    }
    return start.all_day ? seconds{days{1}} : seconds{0};
}

// ---------------------------------------------------------------------------
// Events

// One event read: a session, or a weekend of several.
struct Event {
    std::string uid;
    std::string key; // the Grand Prix: the UID's "GPnn_yyyy", else the name
    bool uid_key = false;
    std::string name;
    DayKind names; // the session it names; none for a weekend
    std::vector<FileSession> sessions;
    int sequence = 0;
    time_t revised = 0; // LAST-MODIFIED, else DTSTAMP
};

time_t revised_at(icalcomponent *event)
{
    for (const icalproperty_kind kind : {ICAL_LASTMODIFIED_PROPERTY, ICAL_DTSTAMP_PROPERTY}) {
        if (icalproperty *p = icalcomponent_get_first_property(event, kind)) {
            const icaltimetype t = icalvalue_get_datetime(icalproperty_get_value(p));
            if (civil_date(t) && valid_time(t))
                return icaltime_as_timet(t);
        }
    }
    return 0;
}

std::string uid_of(icalcomponent *event)
{
    icalproperty *p = icalcomponent_get_first_property(event, ICAL_UID_PROPERTY);
    const char *text = p ? icalproperty_get_uid(p) : nullptr;
    return text ? text : "";
}

// A time as written, with its zone's name: what RECURRENCE-ID and EXDATE
// name an instance by.
std::string instance_of(icalproperty *property)
{
    const icaltimetype t = datetime_of(property);
    if (icaltime_is_null_time(t))
        return {};
    return ical::tzid(property) + '|' + icaltime_as_ical_string(t);
}

bool recurs(icalcomponent *event)
{
    return icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) ||
           icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
}

// What the calendar says of its events' instances: the UIDs that recur,
// and the instances that an override (RECURRENCE-ID) replaces.
struct Instances {
    std::vector<std::string> recurring;
    std::vector<std::pair<std::string, std::string>> replaced; // UID, instance
};

Instances instances_of(icalcomponent *calendar)
{
    Instances found;
    for (icalcomponent *event : ical::children(calendar, ICAL_VEVENT_COMPONENT)) {
        if (recurs(event))
            found.recurring.push_back(uid_of(event));
        if (icalproperty *id = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY))
            found.replaced.emplace_back(uid_of(event), instance_of(id));
    }
    return found;
}

// An event is read, skipped for a reason, or left out without a word (not
// of a Grand Prix, cancelled, replaced by an override).
struct Left { };
using Read = std::variant<Event, Skip, Left>;

Read read_event(icalcomponent *event, Zones &zones, const Instances &instances)
{
    icalproperty *summary_property = icalcomponent_get_first_property(event, ICAL_SUMMARY_PROPERTY);
    const char *summary_text = summary_property ? icalproperty_get_summary(summary_property) : nullptr;
    const std::string uid_text = uid_of(event);

    const Summary summary = read_summary(summary_text ? summary_text : "");
    const std::optional<UidParts> uid = uid_parts(uid_text);
    // The UID's part names the session in any language, but not an event
    // that says it is none ("Pre-Race Show").
    const bool uid_names = uid && uid->kind != DayKind::none && !summary.other;
    const bool grand_prix = names_grand_prix(summary.name) || (uid && uid->kind != DayKind::none);
    if (!grand_prix)
        return Left{};

    icalproperty *dtstart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    icalproperty *recurrence_id = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
    // A Grand Prix session does not recur; an override of a recurring
    // event goes with it.
    if (recurs(event) ||
        (recurrence_id && std::ranges::find(instances.recurring, uid_text) != instances.recurring.end()))
        return Skip::recurring;
    if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED)
        return Left{};
    if (!recurrence_id && dtstart) {
        const std::pair<std::string, std::string> instance{uid_text, instance_of(dtstart)};
        if (std::ranges::find(instances.replaced, instance) != instances.replaced.end())
            return Left{};
        for (icalproperty *exdate : ical::properties(event, ICAL_EXDATE_PROPERTY)) {
            if (instance_of(exdate) == instance.second)
                return Left{};
        }
    }
    if (!uid_names && summary.unknown_session)
        return Skip::no_session;
    const DayKind kind = uid_names ? uid->kind : summary.weekend ? DayKind::none : summary.kind;

    if (!dtstart) {
        // libical drops a DTSTART it cannot parse and leaves an error behind.
        for (icalproperty *error : ical::properties(event, ICAL_XLICERROR_PROPERTY)) {
            const char *text = icalproperty_get_xlicerror(error);
            if (text && std::strstr(text, "DTSTART"))
                return Skip::invalid_date;
        }
        return Skip::no_start;
    }
    const auto read = read_time(dtstart, zones);
    if (const Skip *why = std::get_if<Skip>(&read))
        return *why;
    const Start start = std::get<Start>(read);
    const auto length = length_of(event, start, zones);
    if (const Skip *why = std::get_if<Skip>(&length))
        return *why;

    Event out;
    out.uid = uid_text;
    out.uid_key = uid.has_value();
    out.key = uid ? uid->grand_prix : lower(summary.name);
    // A UID alone can make a session; the Grand Prix is then named by it.
    out.name = summary.name.empty() && uid ? uid->grand_prix : summary.name;
    out.names = kind;
    if (icalproperty *p = icalcomponent_get_first_property(event, ICAL_SEQUENCE_PROPERTY))
        out.sequence = icalproperty_get_sequence(p);
    out.revised = revised_at(event);

    // An event of a day or more that names no one session is a weekend:
    // the last day the race, the day before qualifying, free practice
    // before that. A session that runs past midnight stays one session.
    const seconds lasts = std::get<seconds>(length);
    if (kind != DayKind::none || lasts < days{1}) {
        out.sessions.push_back({start.start, kind == DayKind::none ? DayKind::race : kind});
        return out;
    }
    const auto day_count = (lasts + days{1} - seconds{1}) / days{1};
    if (day_count > max_weekend_days)
        return Skip::invalid_date;
    const int n = static_cast<int>(day_count);
    for (int i = 0; i < n; ++i) {
        const DayKind day_kind = i == n - 1   ? DayKind::race
                                 : i == n - 2 ? DayKind::qualifying
                                              : DayKind::free_practice;
        SessionStart at = start.start;
        if (at.zoned)
            at.instant += days{i};
        else
            at.civil = year_month_day{sys_days{at.civil} + days{i}};
        out.sessions.push_back({at, day_kind});
    }
    return out;
}

// Of several copies of one UID that name the same session of the same Grand
// Prix, the latest revision: the highest SEQUENCE, then the latest
// LAST-MODIFIED or DTSTAMP. Copies that name different sessions are a
// reused UID and stay apart.
void keep_latest_copies(std::vector<Event> &events)
{
    std::vector<Event> kept;
    for (Event &e : events) {
        auto same = std::ranges::find_if(kept, [&](const Event &k) {
            return !e.uid.empty() && k.uid == e.uid && k.key == e.key && k.names == e.names;
        });
        if (same == kept.end())
            kept.push_back(std::move(e));
        else if (std::pair{e.sequence, e.revised} > std::pair{same->sequence, same->revised})
            *same = std::move(e);
    }
    events = std::move(kept);
}

// The day a session starts on, in UTC or as it stands: near enough to tell
// one weekend from another.
sys_days rough_day(const SessionStart &s)
{
    return s.zoned ? floor<days>(s.instant) : sys_days{s.civil};
}

// The Grands Prix in the order the file first names them, each with its
// sessions in the file's order, and the count of what was skipped by reason.
class Season {
public:
    void add(Event event)
    {
        auto it = std::ranges::find_if(groups_, [&](const Group &g) { return g.key == event.key; });
        if (it == groups_.end()) {
            groups_.push_back({event.key, event.uid_key, {std::move(event.name), {}}});
            it = groups_.end() - 1;
        }
        for (const FileSession &s : event.sessions)
            it->grand_prix.sessions.push_back(s);
    }
    void skip(Skip why) { ++skipped_.by_reason[static_cast<std::size_t>(why)]; }

    void read_one() { ++skipped_.events; }

    SeasonFile finish() &&
    {
        SeasonFile file;
        file.grands_prix = merged();
        file.skipped = skipped_;
        if (file.grands_prix.empty())
            file.refused = {Refusal::no_grand_prix_session};
        return file;
    }

private:
    struct Group {
        std::string key;
        bool uid_key;
        FileGrandPrix grand_prix;
    };

    // One Grand Prix of one year under two keys (the UID's, the name) is
    // one: groups whose names are one Grand Prix and whose sessions lie
    // within a week of each other join, unless both are keyed by UIDs,
    // which tell them apart.
    std::vector<FileGrandPrix> merged()
    {
        const auto same_name = [](const std::string &a, const std::string &b) {
            const int row = grand_prix_name_row(a);
            return row >= 0 ? row == grand_prix_name_row(b) : lower(a) == lower(b);
        };
        const auto near = [](const FileGrandPrix &a, const FileGrandPrix &b) {
            for (const FileSession &x : a.sessions) {
                for (const FileSession &y : b.sessions) {
                    if (abs(rough_day(x.start) - rough_day(y.start)) <= days{7})
                        return true;
                }
            }
            return false;
        };
        std::vector<Group> joined;
        for (Group &g : groups_) {
            auto into = std::ranges::find_if(joined, [&](const Group &j) {
                return !(j.uid_key && g.uid_key) && same_name(j.grand_prix.name, g.grand_prix.name) &&
                       near(j.grand_prix, g.grand_prix);
            });
            if (into == joined.end()) {
                joined.push_back(std::move(g));
                continue;
            }
            for (const FileSession &s : g.grand_prix.sessions) {
                if (std::ranges::find(into->grand_prix.sessions, s) == into->grand_prix.sessions.end())
                    into->grand_prix.sessions.push_back(s);
            }
            into->uid_key = into->uid_key || g.uid_key;
        }
        std::vector<FileGrandPrix> out;
        for (Group &g : joined)
            out.push_back(std::move(g.grand_prix));
        return out;
    }

    std::vector<Group> groups_;
    Skipped skipped_;
};

} // namespace

SeasonFile read_season_file(std::string_view bytes)
{
    // Editors on Windows start UTF-8 text with a byte-order mark.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    SeasonFile refused;
    refused.refused = check_bytes(bytes);
    if (!refused.refused.empty())
        return refused;

    const ical::Component top = ical::parse(std::string(bytes));
    if (!top) {
        refused.refused = {Refusal::not_icalendar};
        return refused;
    }
    std::vector<icalcomponent *> calendars;
    if (icalcomponent_isa(top.get()) == ICAL_VCALENDAR_COMPONENT) {
        calendars.push_back(top.get());
    } else {
        for (icalcomponent *calendar : ical::children(top.get(), ICAL_VCALENDAR_COMPONENT))
            calendars.push_back(calendar);
    }
    if (calendars.empty()) {
        refused.refused = {Refusal::not_icalendar};
        return refused;
    }
    std::vector<ZonedYears> years;
    for (icalcomponent *calendar : calendars) {
        years.push_back(zoned_years(calendar));
        if (!zones_are_cheap(calendar, years.back())) {
            refused.refused = {Refusal::costly_zone_rule};
            return refused;
        }
    }

    Season season;
    int system_zones = 0;
    for (std::size_t i = 0; i < calendars.size(); ++i) {
        icalcomponent *calendar = calendars[i];
        Zones zones(calendar, years[i], system_zones);
        const Instances instances = instances_of(calendar);
        std::vector<Event> events;
        for (icalcomponent *event : ical::children(calendar, ICAL_VEVENT_COMPONENT)) {
            season.read_one();
            Read read = read_event(event, zones, instances);
            if (Event *e = std::get_if<Event>(&read))
                events.push_back(std::move(*e));
            else if (const Skip *why = std::get_if<Skip>(&read))
                season.skip(*why);
        }
        keep_latest_copies(events);
        for (Event &e : events)
            season.add(std::move(e));
    }
    return std::move(season).finish();
}

SeasonBytes read_season_bytes_at(const std::filesystem::path &path)
{
    SeasonBytes refused;
    // Opening a device can act on it (a watchdog starts counting, a tape
    // rewinds), so only a regular file is opened.
    struct stat at_path { };
    if (::stat(path.c_str(), &at_path) != 0) {
        refused.refused = {Refusal::cannot_read, errno};
        return refused;
    }
    if (!S_ISREG(at_path.st_mode)) {
        refused.refused = {Refusal::not_regular_file};
        return refused;
    }
    // Non-blocking, so that a FIFO put at the path since does not wait for a
    // writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        refused.refused = {Refusal::cannot_read, errno};
        return refused;
    }
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } close{fd};
    struct stat info { };
    if (::fstat(fd, &info) != 0) {
        refused.refused = {Refusal::cannot_read, errno};
        return refused;
    }
    if (!S_ISREG(info.st_mode) || info.st_dev != at_path.st_dev || info.st_ino != at_path.st_ino) {
        refused.refused = {Refusal::replaced_while_opening};
        return refused;
    }
    if (info.st_size > static_cast<off_t>(max_season_file_bytes)) {
        refused.refused = {Refusal::over_size};
        return refused;
    }
    // One byte more than the file held tells a file that grew since fstat,
    // up to one more than the limit.
    std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t size = 0;
    while (size < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            refused.refused = {Refusal::cannot_read, errno};
            return refused;
        }
        if (n == 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    if (size == bytes.size() && size <= max_season_file_bytes) {
        // Grown since: read on, to the limit.
        bytes.resize(max_season_file_bytes + 1);
        while (size < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            size += static_cast<std::size_t>(n);
        }
    }
    bytes.resize(size);
    return {std::move(bytes), {}};
}

SeasonFile read_season_file_at(const std::filesystem::path &path)
{
    SeasonBytes read = read_season_bytes_at(path);
    if (!read.refused.empty())
        return {{}, read.refused, {}};
    return read_season_file(read.bytes);
}

} // namespace toriv
