// One session of a race weekend, as exactly as a season file names it: free
// practice with its number where the file gives one, sprint qualifying apart
// from qualifying, the sprint and the race. The day kind of a session
// (day_kind.h) is derived here and nowhere else.
//
// Example: day_kind(Session::sprint_qualifying) == DayKind::qualifying,
// practice_number(Session::practice2) == 2.
#pragma once

#include "schedule/day_kind.h"

#include <cstdint>

namespace toriv {

// In the order of a weekend; the values are stored in the season cache.
enum class Session : std::uint8_t {
    none = 0,
    practice = 1, // free practice without a number
    practice1 = 2,
    practice2 = 3,
    practice3 = 4,
    sprint_qualifying = 5,
    qualifying = 6,
    sprint = 7,
    race = 8,
};

inline constexpr int last_session_value = 8;

// The free practice of a number 1..3; practice for any other number.
constexpr Session practice_session(int number)
{
    return number >= 1 && number <= 3 ? static_cast<Session>(static_cast<int>(Session::practice1) + number - 1)
                                      : Session::practice;
}

// 1..3 for a numbered practice, 0 for any other session.
constexpr int practice_number(Session session)
{
    return session >= Session::practice1 && session <= Session::practice3
               ? static_cast<int>(session) - static_cast<int>(Session::practice1) + 1
               : 0;
}

// The kind of day a session makes: sprint qualifying counts as qualifying.
constexpr DayKind day_kind(Session session)
{
    switch (session) {
    case Session::practice:
    case Session::practice1:
    case Session::practice2:
    case Session::practice3:
        return DayKind::free_practice;
    case Session::sprint_qualifying:
    case Session::qualifying:
        return DayKind::qualifying;
    case Session::sprint:
        return DayKind::sprint;
    case Session::race:
        return DayKind::race;
    case Session::none:
        break;
    }
    return DayKind::none;
}

// The session a built-in weekend's day stands for: its kind, no number.
constexpr Session session_of(DayKind kind)
{
    switch (kind) {
    case DayKind::free_practice:
        return Session::practice;
    case DayKind::qualifying:
        return Session::qualifying;
    case DayKind::sprint:
        return Session::sprint;
    case DayKind::race:
        return Session::race;
    case DayKind::none:
        break;
    }
    return Session::none;
}

static_assert(day_kind(practice_session(3)) == DayKind::free_practice && practice_number(Session::practice3) == 3);
static_assert(practice_session(0) == Session::practice && practice_number(Session::practice) == 0);

} // namespace toriv
