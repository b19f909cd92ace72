// Subscribing to a feed and keeping its copy current: what toriv-fetch
// does, one feed at a time.
//
// A first subscription stores the feed's copy only when its answer is a
// usable season; otherwise nothing is kept and the reason is printed. A
// later fetch replaces the copy when the answer is a usable season with
// other bytes; a bad or failed answer keeps the copy, prints one line and
// backs off. A subscription whose copy the user deleted has ended: its
// record goes, and it is not fetched again. Only one process fetches a feed
// at a time; another finds it locked and leaves it. A permanent redirect
// onto the address of another subscription makes the two one: one record
// line, the copy just fetched, the other copy removed.
//
// Every failure prints one line on stderr, "toriv-fetch: ADDRESS: not
// subscribed: REASON" or "...: kept the stored copy: REASON", and its
// reason as feed_reason_line() on stdout, for the window.
//
// "Now" comes from the caller's clock, read once for what is due and once
// when each answer came.
#pragma once

#include "refresh_timing.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace toriv {

struct FeedPlaces {
    std::filesystem::path record; // the subscription record (feed_record_file())
    std::filesystem::path folder; // the user's season folder
};

enum class FetchStatus { good, failed };

// Subscribes to the address, or fetches it now when it is subscribed
// already (webcal:// and https:// of one address are one subscription).
FetchStatus subscribe_feed(const std::string &url, const FeedPlaces &places, std::chrono::milliseconds deadline,
                           const Clock &now);

// Fetches every subscription that is due; failed when any of them failed.
FetchStatus refresh_due_feeds(const FeedPlaces &places, std::chrono::milliseconds deadline, const Clock &now);

} // namespace toriv
