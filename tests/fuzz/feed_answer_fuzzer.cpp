// libFuzzer target for what a feed's server sends that is read before the
// season reader: the refresh interval in the body, a Retry-After header, a
// redirect's address. Never a crash or a hang; an interval within its
// bounds; an address once normalised normalises to itself, and what is
// shown of it holds no password.
#include "feeds/feed_url.h"
#include "feeds/refresh_timing.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void fail(const char *what)
{
    std::fprintf(stderr, "feed_answer_fuzzer: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto interval = toriv::refresh_interval(toriv::asked_refresh(text));
    if (interval < toriv::shortest_refresh || interval > toriv::longest_refresh)
        fail("a refresh interval out of bounds");
    const auto now = std::chrono::sys_seconds(std::chrono::seconds(1'800'000'000));
    if (const auto wait = toriv::parse_retry_after(text, now); wait && wait->count() < 0)
        fail("a negative Retry-After");
    const toriv::FeedAddress address = toriv::feed_address(text);
    if (address.kind == toriv::FeedAddress::Kind::fetched) {
        const toriv::FeedAddress again = toriv::feed_address(address.url);
        if (again.kind != toriv::FeedAddress::Kind::fetched || again.url != address.url)
            fail("a normalised address does not normalise to itself");
        // The authority shown is at most "user@host:port": no password.
        const std::string shown = toriv::shown_url(address.url);
        const std::size_t start = shown.find("://") + 3;
        const std::string authority = shown.substr(start, shown.find_first_of("/?#", start) - start);
        const std::size_t at = authority.rfind('@');
        if (at != std::string::npos && authority.substr(0, at).find(':') != std::string::npos)
            fail("a password is shown");
    }
    return 0;
}
