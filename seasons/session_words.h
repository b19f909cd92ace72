// What a season file's words say, as plain text: the session and the Grand
// Prix a summary names, and the parts of a UID. No libical here.
//
// Example: read_summary("F1: Qualifying (Japanese Grand Prix)") is
// {"Japanese Grand Prix", Session::qualifying}; read_summary("日本GP
// フリー走行1") is {"日本GP", Session::practice1}; read_summary("Japanese
// Grand Prix - Drivers' Press Conference") names no session (other is set);
// uid_parts("http://2026.example.org/#GP17_2026_sprintQualifying") is
// {"GP17_2026", Session::sprint_qualifying}.
#pragma once

#include "schedule/session.h"

#include <optional>
#include <string>
#include <string_view>

namespace toriv {

// Lower case for ASCII and for Latin-1's capitals, the same length.
std::string lower(std::string_view text);

// Whether a name holds words that name a Grand Prix ("Grand Prix", "GP",
// "Gran Premio", "グランプリ", ...).
bool names_grand_prix(std::string_view name);

struct Summary {
    std::string name; // the Grand Prix, without session words
    Session session = Session::none;
    bool unknown_session = false; // words that name no session known
    bool weekend = false;         // words that name the whole weekend
    bool other = false;           // words of an event that is no session
    bool other_series = false;    // an event of another series (F2, F3, F1 Academy, ...)
};

// "F1: Qualifying (Japanese Grand Prix)", "日本GP (予選)", "FORMULA 1 ...
// 2026 - Race", "日本GP フリー走行1", "Monaco Grand Prix"; the session before
// the name ("F1 FP1 Japanese Grand Prix", "予選 日本GP", "FP1 | Japanese
// Grand Prix"); a round, a year or "F1" before it all ("F1 第3戦 日本GP
// フリー走行1", "2026 F1日本グランプリ 決勝"); a bracket at the end that is a
// status or a place ("(TBC)", "(Suzuka)", "(鈴鹿)") is left out.
Summary read_summary(std::string_view summary);

// The UID form "...#GP17_2026_qualifying": the Grand Prix ("GP17_2026") and
// the session its last part names, in any language.
struct UidParts {
    std::string grand_prix;
    Session session = Session::none;
    bool other = false; // a last part that names something else ("trackwalk")
};
std::optional<UidParts> uid_parts(std::string_view uid);

} // namespace toriv
