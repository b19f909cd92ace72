// When a feed is fetched again.
//
// After a good answer: after the interval the feed asks for in its
// REFRESH-INTERVAL (RFC 7986) or X-PUBLISHED-TTL property, held between one
// hour and seven days, else after twelve hours. After a failed one: after
// 15 minutes, doubling with each failure in a row up to a day, or later
// when the server's Retry-After asks for it (up to seven days).
//
// Example: a feed with "X-PUBLISHED-TTL:PT10M" is fetched again after one
// hour; the third failure in a row waits an hour, or two when the server
// answered "Retry-After: 7200".
#pragma once

#include "feed_record.h"

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace toriv {

// Where the shells read "now": the system clock in the programs, a fixed
// time in tests.
using Clock = std::function<std::chrono::sys_seconds()>;

// The system's clock, to the second: the Clock each program's main hands
// down.
std::chrono::sys_seconds system_now();

inline constexpr std::chrono::seconds shortest_refresh = std::chrono::hours(1);
inline constexpr std::chrono::seconds longest_refresh = std::chrono::days(7);
inline constexpr std::chrono::seconds default_refresh = std::chrono::hours(12);
inline constexpr std::chrono::seconds first_backoff = std::chrono::minutes(15);
inline constexpr std::chrono::seconds longest_backoff = std::chrono::days(1);

// An iCalendar DURATION ("PT12H", "P1D", "P1W", "P1DT2H30M"); nothing for a
// negative, malformed or absurdly long one.
std::optional<std::chrono::seconds> parse_ical_duration(std::string_view text);

// The refresh interval a season file asks for in its calendar's own
// properties (REFRESH-INTERVAL first, then X-PUBLISHED-TTL); nothing when
// it asks for none.
std::optional<std::chrono::seconds> asked_refresh(std::string_view ics);

// The interval after a good answer.
std::chrono::seconds refresh_interval(std::optional<std::chrono::seconds> asked);

// The wait after the given number of failures in a row (1 or more) and the
// server's Retry-After, if any.
std::chrono::seconds failure_wait(int failures, std::optional<std::chrono::seconds> retry_after);

// A Retry-After value (seconds, or an HTTP date) as a wait from now;
// nothing when it is malformed. A date in the past is no wait.
std::optional<std::chrono::seconds> parse_retry_after(std::string_view value, std::chrono::sys_seconds now);

// Whether the feed is to be fetched at now.
bool is_due(const Subscription &feed, std::chrono::sys_seconds now);

// When a program that stays open fetches the due feeds: when the earliest
// is due, yet no sooner than a minute after its last fetch began (a due
// time in the past, a clock that jumped); nothing when there is no feed.
inline constexpr std::chrono::seconds shortest_due_wait = std::chrono::minutes(1);
std::optional<std::chrono::sys_seconds> next_fetch(std::span<const Subscription> feeds,
                                                   std::optional<std::chrono::sys_seconds> last_fetch);

// The same as a wait from a fetch that begins at now, at most a day.
inline constexpr std::chrono::seconds longest_due_wait = std::chrono::hours(24);
std::optional<std::chrono::seconds> wait_until_due(std::span<const Subscription> feeds, std::chrono::sys_seconds now);

} // namespace toriv
