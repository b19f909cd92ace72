/*
 * Reads and writes the tab-separated text of the subscription record. parse_feed_record checks the
 * format line, then hands each complete line to parse_line, which splits it into eight fields and
 * holds each to the address and copy-name rules of feed_url or to a numeric range.
 * format_feed_record writes the same fields in the same order, first bringing times, failure
 * counts and validators into those ranges. is_keepable_validator serves both directions and the
 * code that stores a server's validators.
 */
#include "feed_record.h"

#include "feed_url.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace toriv {

namespace {

constexpr std::string_view format_line = "toriv feeds 1";
constexpr std::int64_t latest_time = std::int64_t{1} << 40; // far past any real clock
constexpr int most_failures = 1000;

// Only plain decimal: no sign, no leading zero except "0" itself, and at most 13 digits, so the
// sum cannot overflow before the bound is checked; "0" and "42" pass, "042" and "-1" do not.
std::optional<std::int64_t> number(std::string_view text, std::int64_t most)
{
    if (text.empty() || text.size() > 13 || (text.size() > 1 && text[0] == '0') ||
        !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t n = 0;
    for (const char c : text)
        n = n * 10 + (c - '0');
    if (n > most)
        return std::nullopt;
    return n;
}

std::optional<Subscription> parse_line(std::string_view line)
{
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            break;
        line.remove_prefix(tab + 1);
    }
    if (fields.size() != 8)
        return std::nullopt;
    Subscription feed;
    const FeedAddress address = feed_address(fields[0]);
    if (address.kind != FeedAddress::Kind::fetched || address.url != fields[0] || !is_feed_copy_name(fields[1]))
        return std::nullopt;
    feed.url = address.url;
    feed.copy = fields[1];
    const auto success = number(fields[2], latest_time);
    const auto attempt = number(fields[3], latest_time);
    const auto due = number(fields[4], latest_time);
    const auto failures = number(fields[5], most_failures);
    if (!success || !attempt || !due || !failures)
        return std::nullopt;
    feed.last_success = std::chrono::sys_seconds(std::chrono::seconds(*success));
    feed.last_attempt = std::chrono::sys_seconds(std::chrono::seconds(*attempt));
    feed.next_due = std::chrono::sys_seconds(std::chrono::seconds(*due));
    feed.failures = static_cast<int>(*failures);
    // Empty means the server sent no validator and is kept; a non-empty one outside
    // is_keepable_validator's rules drops the whole line.
    if ((!fields[6].empty() && !is_keepable_validator(fields[6])) ||
        (!fields[7].empty() && !is_keepable_validator(fields[7])))
        return std::nullopt;
    feed.etag = fields[6];
    feed.last_modified = fields[7];
    return feed;
}

bool in_range(std::chrono::sys_seconds t)
{
    return t.time_since_epoch().count() >= 0 && t.time_since_epoch().count() <= latest_time;
}

} // namespace

bool is_keepable_validator(std::string_view value)
{
    // Printable ASCII only, which leaves out tab and newline, the record's own separators.
    return !value.empty() && value.size() <= max_validator_bytes &&
           std::ranges::all_of(value, [](char c) { return c >= 0x20 && c < 0x7f; });
}

std::vector<Subscription> parse_feed_record(std::string_view text)
{
    text = text.substr(0, feed_record_head_bytes);
    std::vector<Subscription> feeds;
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            break; // a last line cut short is not trusted
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (first) {
            if (line != format_line)
                return {};
            first = false;
            continue;
        }
        auto feed = parse_line(line);
        // Of lines sharing a url or a copy name, the first one read is kept and the later ones are
        // dropped.
        if (!feed || std::ranges::any_of(
                         feeds, [&](const Subscription &f) { return f.url == feed->url || f.copy == feed->copy; }))
            continue;
        feeds.push_back(std::move(*feed));
    }
    return feeds;
}

std::string format_feed_record(std::span<const Subscription> feeds)
{
    std::string text = std::string(format_line) + "\n";
    for (const Subscription &feed : feeds) {
        // Times, failure counts and validators outside what parse_line accepts are written as 0,
        // the clamped count or empty, so these fields never get the line dropped on the next read.
        const auto validator = [](const std::string &v) { return is_keepable_validator(v) ? v : std::string(); };
        const auto time = [](std::chrono::sys_seconds t) {
            return std::to_string(in_range(t) ? t.time_since_epoch().count() : 0);
        };
        text += feed.url + "\t" + feed.copy + "\t" + time(feed.last_success) + "\t" + time(feed.last_attempt) + "\t" +
                time(feed.next_due) + "\t" + std::to_string(std::clamp(feed.failures, 0, most_failures)) + "\t" +
                validator(feed.etag) + "\t" + validator(feed.last_modified) + "\n";
    }
    return text;
}

} // namespace toriv
