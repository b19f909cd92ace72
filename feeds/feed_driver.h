// Subscribing to a feed and keeping its copy current: what toriv-fetch
// does, one feed at a time.
//
// A first subscription stores the feed's copy only when its answer is a
// usable season; otherwise nothing is kept and the reason is printed. A
// later fetch replaces the copy when the answer is a usable season with
// other bytes; a bad or failed answer keeps the copy, prints one line and
// backs off. A subscription whose copy the user deleted has ended: its
// record goes, and it is not fetched again. Only one process fetches a feed
// at a time; another finds it locked and leaves it.
#pragma once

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
FetchStatus subscribe_feed(const std::string &url, const FeedPlaces &places, std::chrono::milliseconds deadline);

// Fetches every subscription that is due; failed when any of them failed.
FetchStatus refresh_due_feeds(const FeedPlaces &places, std::chrono::milliseconds deadline);

} // namespace toriv
