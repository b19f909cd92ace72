// One season file: an iCalendar file (RFC 5545) as calendar sites publish a
// Formula One season, read into its Grands Prix and their sessions.
//
// The file is hostile until proven otherwise. read_season_file() checks the
// bytes before libical sees them (size, NUL bytes, UTF-8, line lengths,
// nesting, a whole VCALENDAR; season_bytes.h), refuses time-zone rules that
// libical cannot expand cheaply, looks up at most 16 zones the file does not
// define, and checks every date and time itself, since libical accepts 30
// February and month 13 (season_times.h). An event with a bad date, time or
// zone, a recurring one, or one of a Grand Prix that names no session (a
// press conference, a show) is skipped and counted by reason; the file is
// refused when it cannot be read safely or when no Grand Prix session
// remains, with the reason that emptied it (season_reasons.h).
//
// These shapes are understood (the words: session_words.h):
//  - one timed event per session, "F1: Qualifying (Japanese Grand Prix)",
//    with a UID ending in "#GP17_2026_qualifying" (in any language: the
//    UID's last part names the session where there is one), or the session
//    after the name, "日本GP フリー走行1", "日本GP (予選)";
//  - "FORMULA 1 <sponsor> <GRAND PRIX NAME> 2026 - Race", times with TZID
//    and the VTIMEZONE blocks in the file, or an IANA or Windows zone name
//    without one ("Asia/Tokyo", "Tokyo Standard Time"), or floating times
//    in the calendar's X-WR-TIMEZONE;
//  - one event of a day or more over a weekend that names no single session,
//    all-day or timed, "Monaco Grand Prix", "Japanese Grand Prix - Race
//    Weekend", over the dates it covers as written in its own zone: its
//    last day is the race, the day before qualifying, earlier days free
//    practice; beside its Grand Prix's own sessions it adds nothing. A
//    session past midnight stays one session.
// Cancelled events are kept apart, as what the file calls off; events that
// name no Grand Prix (testing, launches) and instances taken away by EXDATE
// are left out; events with RRULE or RDATE
// are skipped, with their overrides; a RECURRENCE-ID override replaces the
// instance it names, and overrides of a series exported without it are
// sessions of their own; of copies of one UID and RECURRENCE-ID (or none)
// naming one session, the highest SEQUENCE, then the latest LAST-MODIFIED or
// DTSTAMP, is kept. Sessions are
// grouped into Grands Prix by the UID's "GPnn" part, else by the Grand Prix
// name once the session words are taken off, within four days (the same
// name on back-to-back weekends is two); the two keys of one Grand Prix in
// one weekend are one. Events of other series in combined feeds (F2, F3,
// F1 Academy) are skipped and counted.
//
// Example: a file holding the one event
//   DTSTART:20261011T050000Z
//   SUMMARY:F1: Grand Prix (Japanese Grand Prix)
//   UID:http://2026.example.org/#GP17_2026_gp
// reads as one Grand Prix named "Japanese Grand Prix" with one session,
// Session::race, starting at the instant 2026-10-11 05:00 UTC.
#pragma once

#include "schedule/session.h"
#include "seasons/season_reasons.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace toriv {

// The largest season file read. A real season with time zones and long
// descriptions is well under this; libical's cost for one long line grows
// with the square of its length, so lines are bounded too.
inline constexpr std::size_t max_season_file_bytes = 1024 * 1024;

// When a session starts: an instant for times in UTC or with a time zone,
// else a calendar day taken as it stands (all-day dates, floating times),
// with a floating time's time of day as the file gives it.
struct SessionStart {
    bool zoned = false;
    std::chrono::sys_seconds instant{};  // when zoned
    std::chrono::year_month_day civil{}; // when not zoned
    bool floating = false;               // civil has a time of day
    std::chrono::minutes time_of_day{};  // when floating: 0..1439
    friend bool operator==(const SessionStart &, const SessionStart &) = default;
};

struct FileSession {
    SessionStart start;
    Session session = Session::none; // any but none
    friend bool operator==(const FileSession &, const FileSession &) = default;
};

struct FileGrandPrix {
    // The name as the file gives it, without session words, status prefixes
    // ("(TBC)", "(CANCELED)"), "F1:"/"FORMULA 1" or the year: "Japanese Grand
    // Prix", "日本GP", "ARAMCO GRAN PREMIO DE ESPAÑA".
    std::string name;
    std::vector<FileSession> sessions; // in the file's order
    friend bool operator==(const FileGrandPrix &, const FileGrandPrix &) = default;
};

struct SeasonFile {
    std::vector<FileGrandPrix> grands_prix; // empty when refused
    // Why the whole file was refused; empty when it was read.
    Reason refused;
    // How many events were read, and how many were skipped and why.
    Skipped skipped;
    // What the file says is called off: its events marked cancelled
    // (STATUS:CANCELLED), grouped into Grands Prix as the others are; empty
    // when refused. Another file's Grand Prix that this file ranks above
    // gives way to it (seasons.h).
    std::vector<FileGrandPrix> cancelled = {};
    friend bool operator==(const SeasonFile &, const SeasonFile &) = default;
};

// Reads a season file's bytes. Never throws for any input.
SeasonFile read_season_file(std::string_view bytes);

// The bytes of the file at a path, or why they cannot be had: what is not a
// readable regular file (a folder, a FIFO, a device, a symlink loop, no
// permission) is refused without being opened or waited for, and a file
// over max_season_file_bytes is refused too.
struct SeasonBytes {
    std::string bytes;
    Reason refused; // empty when the bytes were read
};
SeasonBytes read_season_bytes_at(const std::filesystem::path &path);

// read_season_file() of those bytes, or the refusal.
SeasonFile read_season_file_at(const std::filesystem::path &path);

} // namespace toriv
