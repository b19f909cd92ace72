// libFuzzer target for the subscription record's reader: whatever the bytes
// of feeds.txt, reading them never crashes or hangs, every feed read has a
// fetched address and a copy name the program makes, and the feeds written
// back read back exactly the same. Only the head of the file counts.
#include "feeds/feed_record.h"
#include "feeds/feed_url.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void fail(const char *what)
{
    std::fprintf(stderr, "feed_record_fuzzer: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto feeds = toriv::parse_feed_record(text);
    if (feeds != toriv::parse_feed_record(text.substr(0, toriv::feed_record_head_bytes)))
        fail("bytes past the head changed the result");
    for (const toriv::Subscription &feed : feeds) {
        const toriv::FeedAddress address = toriv::feed_address(feed.url);
        if (address.kind != toriv::FeedAddress::Kind::fetched || address.url != feed.url)
            fail("a feed whose address is not a normalised fetched one");
        if (!toriv::is_feed_copy_name(feed.copy))
            fail("a copy name the program does not make");
    }
    if (toriv::parse_feed_record(toriv::format_feed_record(feeds)) != feeds)
        fail("the written feeds do not read back the same");
    return 0;
}
