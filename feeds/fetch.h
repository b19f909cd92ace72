// One exchange with a feed's server: the answer to a GET of its address.
//
// Over HTTPS only, with the system's certificate store and every
// certificate error fatal; HTTP/1.1 (what the tests cover); at most five
// redirects, each to an https:// address; the body read as it streams and
// the exchange aborted once it passes 1 MiB; the whole exchange bounded by
// a deadline of its own (a server that sends a byte now and then is not
// silent, and would keep a transfer timeout waiting); the validators of
// the last good answer sent; no cookie kept.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace toriv {

struct FeedRequest {
    std::string url; // normalised https:// address
    std::string etag;
    std::string last_modified;
    std::chrono::milliseconds deadline{30'000};
};

struct FeedAnswer {
    enum class Outcome { body, not_modified, failed };
    Outcome outcome = Outcome::failed;
    std::string body;
    std::string etag;
    std::string last_modified;
    // Where the feed now lives when every redirect on the way was permanent
    // (301, 308); empty otherwise.
    std::string moved_to;
    std::optional<std::chrono::seconds> retry_after;
    std::string why; // when failed, in English: "could not connect (Connection refused)"
};

// Runs the exchange in a local event loop; needs a QCoreApplication.
FeedAnswer fetch_feed(const FeedRequest &request);

} // namespace toriv
