// One exchange with a feed's server: the answer to a GET of its address.
//
// Over HTTPS only, with the system's certificate store and every
// certificate error fatal; HTTP/1.1 (what the tests cover); at most five
// redirects, each to an https:// address; the body read as it streams and
// the exchange aborted once it passes 1 MiB; the whole exchange bounded by
// a deadline of its own (a server that sends a byte now and then is not
// silent, and would keep a transfer timeout waiting); the validators of
// the last good answer sent; no cookie kept. A certificate with DNS
// alternative names must name the host among them (certificate_names_host()),
// whatever its common name says. A redirect never brings credentials: the
// next address keeps the user's own only on the same host and port. While
// the exchange runs, the process's resident memory is watched: past
// memory_watch_mib the exchange is stopped (a host whose headers never end
// grows the network library's buffers, which the body's bound does not
// cover).
#pragma once

#include "feed_reasons.h"

#include <chrono>
#include <cstddef>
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
    std::string retry_after; // the Retry-After header as sent, read by the caller against its clock
    FeedReason why;          // when failed
};

// The resident memory at which an exchange is stopped.
inline constexpr std::size_t memory_watch_mib = 192;

// Runs the exchange in a local event loop; needs a QCoreApplication.
FeedAnswer fetch_feed(const FeedRequest &request);

} // namespace toriv
