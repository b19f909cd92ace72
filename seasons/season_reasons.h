// Why a season file was refused, and why events of one were skipped, as
// codes, each with its English text (stderr) and its Japanese text (the
// window's message box).
//
// Example: a file whose two events name a zone nobody knows is refused with
// {Refusal::no_grand_prix_session} and skipped.by_reason[unknown_zone] == 2;
// english_refusal() says "2 events with an unknown time zone", and a file
// read with 3 of its 24 events skipped for that reason gives
// english_skipped() "3 of 24 events skipped: an unknown time zone".
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace toriv {

enum class Refusal : unsigned char {
    none,
    empty,
    over_size, // over max_season_file_bytes
    nul_bytes,
    not_icalendar,
    truncated, // no END:VCALENDAR
    long_line, // detail: the bound in KiB
    not_utf8,
    too_many_lines,       // detail: the bound
    too_many_parameters,  // detail: the bound, a line
    too_many_list_values, // detail: the bound, a file
    nested_too_deeply,
    costly_zone_rule,
    no_grand_prix_session, // with skipped events: what emptied the file
    not_regular_file,
    cannot_read, // detail: errno
    replaced_while_opening,
    // What the program itself refuses to store.
    vcalendar_file,
    not_ics_name,
    only_built_in_seasons,
};
inline constexpr int last_refusal = static_cast<int>(Refusal::only_built_in_seasons);

struct Reason {
    Refusal code = Refusal::none;
    int detail = 0; // a bound or an errno, as the code says
    bool empty() const { return code == Refusal::none; }
    friend bool operator==(const Reason &, const Reason &) = default;
};

enum class Skip : unsigned char {
    invalid_date,
    no_start,
    unknown_zone,
    too_many_zones,
    no_session,
    recurring,
    other_series, // F2, F3, F1 Academy, ... in a combined feed
};
inline constexpr std::size_t skip_kinds = 7;

// The events of a file: how many were read, and how many were skipped, by
// reason. Events that are no Grand Prix's (testing, launches) or cancelled
// count as read and not skipped.
struct Skipped {
    int events = 0;
    std::array<int, skip_kinds> by_reason{};
    int total() const;
    bool empty() const { return total() == 0; }
    friend bool operator==(const Skipped &, const Skipped &) = default;
};

// "not an iCalendar file", "over 16 parameters on a line", "cannot be read:
// Permission denied"; with the events skipped, a file left with no Grand
// Prix says what emptied it: "2 events with an unknown time zone".
std::string english_refusal(const Reason &reason, const Skipped &skipped = {});
// The same in Japanese, UTF-8: 「iCalendar のファイルではありません」.
std::string japanese_refusal(const Reason &reason, const Skipped &skipped = {});

// "3 of 24 events skipped: an unknown time zone", "3 of 24 events skipped:
// 2 with an invalid date, 1 with no start"; empty when none was.
std::string english_skipped(const Skipped &skipped);
std::string japanese_skipped(const Skipped &skipped);

// Both as one line of text for the cache of what was read, and back; false
// for text that is not such a line.
std::string reasons_text(const Reason &reason, const Skipped &skipped);
bool read_reasons_text(std::string_view text, Reason &reason, Skipped &skipped);

} // namespace toriv
