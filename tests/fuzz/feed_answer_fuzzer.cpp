// libFuzzer target for what a feed's server sends that is read before the
// season reader: the refresh interval in the body, a Retry-After header, a
// redirect's address, a reason phrase, a certificate's names; and the
// reason's line toriv-fetch hands the window. Never a crash or a hang; an
// interval within its bounds; an address once normalised normalises to
// itself, and what is shown of it holds no password; what a host says is
// shown short, with no control character, and travels to the window and
// back unchanged.
#include "feeds/feed_reasons.h"
#include "feeds/feed_url.h"
#include "feeds/refresh_timing.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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
    const std::string shown = toriv::host_text(text);
    if (shown.size() > toriv::max_host_text_bytes + 3)
        fail("a host's text shown long");
    for (const char c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            fail("a control character shown");
    const toriv::FeedReason said(toriv::FeedProblem::server_status, 404, shown);
    toriv::FeedOutcome outcome{};
    toriv::FeedReason read;
    if (!toriv::read_feed_reason_line(toriv::feed_reason_line(toriv::FeedOutcome::kept_copy, said), outcome, read) ||
        read != said)
        fail("a reason does not travel to the window unchanged");
    if (toriv::read_feed_reason_line(text, outcome, read)) {
        (void)toriv::english_feed_reason(read);
        (void)toriv::japanese_feed_reason(read);
    }
    // The first line as a certificate's names, the rest as the host.
    const std::size_t newline = text.find('\n');
    if (newline != std::string_view::npos) {
        const std::string host(text.substr(newline + 1));
        const std::vector<std::string> names{std::string(text.substr(0, newline))};
        // A name without a star names only a host of its own length, each
        // without its trailing dot.
        const auto length = [](std::string_view name) { return name.size() - (name.ends_with('.') ? 1 : 0); };
        if (toriv::certificate_names_host(names, host) && names[0].find('*') == std::string::npos &&
            length(names[0]) != length(host))
            fail("a name that is not the host names it");
    }
    return 0;
}
