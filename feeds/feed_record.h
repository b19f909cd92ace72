// The text of the subscription record: every feed the user subscribed to,
// where its copy is, and what the last answers said.
//
// One line names the format, then one line per feed, its fields separated
// by tabs:
//
//   toriv feeds 1
//   <url> <copy> <last success> <last attempt> <next due> <failures> <etag> <last-modified>
//
// The times are seconds since 1970 (0: never); etag and last-modified are
// the validators of the last good answer, as the server sent them (empty:
// none). A line that does not read as a feed (a bad address, a copy name
// the program would not make, a field out of range, a second line of one
// address) is left out, and the next write drops it; a file that does not
// start with the format's line holds no feed. Only the head of the file is
// read.
#pragma once

#include <chrono>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace toriv {

inline constexpr std::size_t feed_record_head_bytes = 256 * 1024;
inline constexpr std::size_t max_validator_bytes = 512;

struct Subscription {
    std::string url;  // normalised https:// address
    std::string copy; // the copy's file name in the user's season folder
    std::chrono::sys_seconds last_success{};
    std::chrono::sys_seconds last_attempt{};
    std::chrono::sys_seconds next_due{};
    int failures = 0; // failures in a row since the last good answer
    std::string etag;
    std::string last_modified;
    friend bool operator==(const Subscription &, const Subscription &) = default;
};

std::vector<Subscription> parse_feed_record(std::string_view text);
std::string format_feed_record(std::span<const Subscription> feeds);

// Whether a server's validator can be kept in the record (printable ASCII,
// no tab, not too long).
bool is_keepable_validator(std::string_view value);

} // namespace toriv
