/*
 * Subscribes to a feed address and refreshes the subscribed feeds whose time has come. Both paths
 * read the record, take the feed's own lock from lock_feed, then call fetch_one. fetch_one fetches
 * with the stored validators, checks the season, stores the copy and puts the updated entry back
 * into the record through change_feed_record. The record file and the season folder in FeedPlaces
 * are shared with other processes: the per-feed lock keeps two fetches of one feed apart, and the
 * record's own lock guards each change to the file. Failures go to stderr in English and, as a
 * Japanese reason, to stdout.
 */
#include "feed_refresh.h"

#include "feed_copy.h"
#include "feed_lock.h"
#include "feed_reasons.h"
#include "feed_record_file.h"
#include "feed_url.h"
#include "fetch.h"
#include "refresh.h"
#include "season_check.h"

#include "files/regular_file.h"

#include <QLockFile>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace toriv {

namespace fs = std::filesystem;

namespace {

using std::chrono::sys_seconds;

// Whole seconds, the resolution the record stores.
sys_seconds now()
{
    return std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
}

// shown_url hides passwords and query values, either of which may carry a key.
void print_line(const std::string &url, const std::string &what)
{
    std::fprintf(stderr, "toriv-fetch: %s: %s\n", shown_url(url).c_str(), what.c_str());
    std::fflush(stderr);
}

// A fetch that failed: its line on stderr, and its reason in Japanese alone
// on stdout, which the window shows as it stands. japanese empty: the
// reason is one of toriv-fetch's own.
void print_failure(const std::string &url, bool first, const std::string &why, std::string japanese = {})
{
    print_line(url, (first ? "not subscribed: " : "kept the stored copy: ") + why);
    if (japanese.empty())
        japanese = japanese_feed_reason(why);
    std::fprintf(stdout, "%s\n", japanese.c_str());
    std::fflush(stdout);
}

// Reads at most the record's head size of the stored copy, which is used only to read its refresh
// interval after a 304.
std::string file_bytes(const fs::path &path)
{
    return read_regular_file(path, feed_record_head_bytes).bytes;
}

// False, with a line on stderr, when the record cannot be written.
bool replace_feed(const FeedPlaces &places, const std::string &url, const Subscription &feed)
{
    if (change_feed_record(places.record, [&](std::vector<Subscription> &feeds) {
            std::erase_if(feeds, [&](const Subscription &f) { return f.url == url || f.url == feed.url; });
            feeds.push_back(feed);
        }))
        return true;
    print_line(feed.url, "the subscription record " + places.record.string() + " cannot be written");
    return false;
}

void remove_feed(const FeedPlaces &places, const std::string &url)
{
    // A failed write is not reported; the line stays, and the next refresh finds the missing copy
    // again.
    change_feed_record(places.record, [&](std::vector<Subscription> &feeds) {
        std::erase_if(feeds, [&](auto &f) { return f.url == url; });
    });
}

// One fetch of a feed, holding its lock. first: no copy is kept yet.
FetchStatus fetch_one(Subscription feed, bool first, const FeedPlaces &places, std::chrono::milliseconds deadline)
{
    // The address before any move, so replace_feed can find the old line.
    const std::string old_url = feed.url;
    const FeedAnswer answer = fetch_feed({feed.url, feed.etag, feed.last_modified, deadline});
    const sys_seconds when = now();
    feed.last_attempt = when;

    std::string why = answer.why;
    std::string why_japanese; // when the reader refused the season
    std::string asked_from;   // the season text its refresh interval is read from
    // The season text is kept for the refresh interval even when the season is refused, but it is
    // read only when why ends up empty.
    if (answer.outcome == FeedAnswer::Outcome::body) {
        SeasonRefusal refused = refused_season(answer.body);
        why = std::move(refused.english);
        why_japanese = std::move(refused.japanese);
        if (why.empty()) {
            const CopyResult stored = store_feed_copy(answer.body, places.folder, feed.copy);
            if (stored.outcome == CopyStored::failed)
                why = stored.why;
        }
        asked_from = answer.body;
    } else if (answer.outcome == FeedAnswer::Outcome::not_modified) {
        // A first request sends no validators, so a 304 leaves nothing to keep.
        if (first)
            why = "the server answered 304 Not Modified to a first request";
        else
            asked_from = file_bytes(places.folder / feed.copy);
    }

    if (!why.empty()) {
        print_failure(feed.url, first, why, why_japanese);
        // A new subscription that fails is never written to the record.
        if (first)
            return FetchStatus::failed;
        // Capped at 1000, the most the record accepts.
        feed.failures = std::min(feed.failures + 1, 1000);
        feed.next_due = when + failure_wait(feed.failures, answer.retry_after);
        replace_feed(places, old_url, feed);
        return FetchStatus::failed;
    }
    feed.failures = 0;
    feed.last_success = when;
    feed.next_due = when + refresh_interval(asked_refresh(asked_from));
    // A 304 keeps the validators already stored.
    if (answer.outcome == FeedAnswer::Outcome::body) {
        feed.etag = is_keepable_validator(answer.etag) ? answer.etag : std::string();
        feed.last_modified = is_keepable_validator(answer.last_modified) ? answer.last_modified : std::string();
    }
    if (!answer.moved_to.empty())
        feed.url = answer.moved_to;
    return replace_feed(places, old_url, feed) ? FetchStatus::good : FetchStatus::failed;
}

bool copy_exists(const FeedPlaces &places, const Subscription &feed)
{
    // With an error_code the check does not throw; an error counts as no copy, and
    // refresh_due_feeds then ends the subscription.
    std::error_code error;
    return fs::is_regular_file(places.folder / feed.copy, error);
}

} // namespace

FetchStatus subscribe_feed(const std::string &argument, const FeedPlaces &places, std::chrono::milliseconds deadline)
{
    const FeedAddress address = feed_address(argument);
    if (address.kind != FeedAddress::Kind::fetched) {
        print_failure(argument, true, address.refused.empty() ? std::string("a local file") : address.refused);
        return FetchStatus::failed;
    }
    if (places.record.empty() || places.folder.empty()) {
        print_failure(address.url, true, "there is no configuration or season folder (HOME is not set)");
        return FetchStatus::failed;
    }
    const std::vector<Subscription> feeds = read_feed_record(places.record);
    const auto known = std::ranges::find(feeds, address.url, &Subscription::url);
    Subscription feed;
    if (known != feeds.end())
        feed = *known;
    else {
        feed.url = address.url;
        feed.copy = feed_copy_name(address.url);
    }
    // Another fetch of this feed is under way: wait for it, then ask again.
    const auto lock = lock_feed(places.record, feed.copy, static_cast<int>(deadline.count()) + 10'000);
    // lock_feed waited up to the deadline plus ten seconds, so a fetch already under way could
    // finish.
    if (!lock) {
        print_line(feed.url, "another fetch of this feed did not end");
        return FetchStatus::failed;
    }
    // A known feed whose copy is gone is fetched as new, with its validators cleared so the server
    // sends the whole body rather than a 304.
    const bool first = known == feeds.end() || !copy_exists(places, feed);
    if (first) {
        feed.etag.clear();
        feed.last_modified.clear();
    }
    return fetch_one(feed, first, places, deadline);
}

FetchStatus refresh_due_feeds(const FeedPlaces &places, std::chrono::milliseconds deadline)
{
    FetchStatus status = FetchStatus::good;
    for (const Subscription &listed : read_feed_record(places.record)) {
        if (listed.next_due > now())
            continue;
        // A wait of 0: a feed that another process is fetching is skipped, not waited for.
        const auto lock = lock_feed(places.record, listed.copy, 0);
        if (!lock)
            continue; // another process is fetching it
        // Read again under the lock: another process may have just fetched it.
        const std::vector<Subscription> feeds = read_feed_record(places.record);
        const auto feed = std::ranges::find(feeds, listed.url, &Subscription::url);
        if (feed == feeds.end() || feed->next_due > now())
            continue;
        if (!copy_exists(places, *feed)) {
            // The user deleted the copy: the subscription has ended.
            remove_feed(places, feed->url);
            continue;
        }
        // One failure marks the whole run failed, but the other due feeds are still fetched.
        if (fetch_one(*feed, false, places, deadline) == FetchStatus::failed)
            status = FetchStatus::failed;
    }
    return status;
}

} // namespace toriv
