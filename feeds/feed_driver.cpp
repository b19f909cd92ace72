#include "feed_driver.h"

#include "feed_copy.h"
#include "feed_lock.h"
#include "feed_reasons.h"
#include "feed_record_file.h"
#include "feed_url.h"
#include "fetch.h"
#include "fetch_limits.h"
#include "refresh_timing.h"
#include "season_check.h"

#include "files/regular_file.h"
#include "files/user_folders.h"
#include "seasons/problem_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include <unistd.h>

namespace toriv {

namespace fs = std::filesystem;

namespace {

using std::chrono::sys_seconds;

// Processor time a fetch may use besides its exchange's deadline: reading
// a season file of 1 MiB takes well under a second.
constexpr std::chrono::seconds cpu_beyond_deadline{30};

std::string outcome_words(FeedOutcome outcome)
{
    return outcome == FeedOutcome::not_subscribed ? "not subscribed: " : "kept the stored copy: ";
}

std::string stderr_line(const std::string &url, const std::string &what)
{
    return "toriv-fetch: " + escape_controls(shown_url(url)) + ": " + what;
}

void print_line(const std::string &url, const std::string &what)
{
    std::fprintf(stderr, "%s\n", stderr_line(url, what).c_str());
    std::fflush(stderr);
}

// A fetch that failed: its line on stderr, and its reason's line on
// stdout for the window.
void print_failure(const std::string &url, FeedOutcome outcome, const FeedReason &why)
{
    print_line(url, outcome_words(outcome) + english_feed_reason(why));
    std::fprintf(stdout, "%s\n", feed_reason_line(outcome, why).c_str());
    std::fflush(stdout);
}

// What the process says if a bound ends it during this fetch.
void prepare_last_words(const std::string &url, FeedOutcome outcome, std::chrono::milliseconds deadline)
{
    const FeedReason memory{FeedProblem::out_of_memory, static_cast<int>(data_bound_mib)};
    const std::chrono::seconds cpu_s =
        allow_processor_time(std::chrono::duration_cast<std::chrono::seconds>(2 * deadline) + cpu_beyond_deadline);
    const FeedReason cpu{FeedProblem::out_of_time, static_cast<int>(cpu_s.count())};
    const std::string words[] = {
        stderr_line(url, outcome_words(outcome) + english_feed_reason(memory)), feed_reason_line(outcome, memory),
        stderr_line(url, outcome_words(outcome) + english_feed_reason(cpu)), feed_reason_line(outcome, cpu)};
    set_last_words({words[0], words[1], words[2], words[3]});
}

std::string file_bytes(const fs::path &path)
{
    return read_regular_file(path, feed_record_head_bytes).bytes;
}

// Why the folder of the record cannot take it; empty when it can.
std::string unwritable_config_folder(const FeedPlaces &places)
{
    const fs::path folder = places.record.parent_path();
    if (const std::error_code error = make_user_folder(folder))
        return host_text(folder.string() + ": " + error.message());
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return host_text(folder.string() + ": " + std::strerror(errno));
    return {};
}

// Puts the feed in the record in place of the lines of url and of its own
// address; a copy of another line it replaces is removed. False when the
// record cannot be written, which is then as it was.
bool replace_feed(const FeedPlaces &places, const std::string &url, const Subscription &feed)
{
    std::vector<std::string> dropped;
    const bool written = change_feed_record(places.record, [&](std::vector<Subscription> &feeds) {
        dropped.clear();
        for (const Subscription &f : feeds)
            if ((f.url == url || f.url == feed.url) && f.copy != feed.copy)
                dropped.push_back(f.copy);
        std::erase_if(feeds, [&](const Subscription &f) { return f.url == url || f.url == feed.url; });
        feeds.push_back(feed);
    });
    if (!written)
        return false;
    for (const std::string &copy : dropped) {
        std::error_code ignored;
        fs::remove(places.folder / copy, ignored);
    }
    return true;
}

void remove_feed(const FeedPlaces &places, const std::string &url)
{
    change_feed_record(places.record, [&](std::vector<Subscription> &feeds) {
        std::erase_if(feeds, [&](auto &f) { return f.url == url; });
    });
}

bool copy_exists(const FeedPlaces &places, const Subscription &feed)
{
    std::error_code error;
    return fs::is_regular_file(places.folder / feed.copy, error);
}

// One fetch of a feed, holding its lock. first: no copy is kept yet.
FetchStatus fetch_one(Subscription feed, bool first, const FeedPlaces &places, std::chrono::milliseconds deadline,
                      const Clock &now)
{
    const FeedOutcome outcome = first ? FeedOutcome::not_subscribed : FeedOutcome::kept_copy;
    prepare_last_words(feed.url, outcome, deadline);
    const std::string old_url = feed.url;
    const FeedAnswer answer = fetch_feed({feed.url, feed.etag, feed.last_modified, deadline});
    const sys_seconds when = now();
    feed.last_attempt = when;

    FeedReason why = answer.why;
    std::string asked_from; // the season text its refresh interval is read from
    bool stored = false;    // a new copy was written
    if (answer.outcome == FeedAnswer::Outcome::body) {
        const SeasonRefusal refused = refused_season(answer.body);
        if (!refused.reason.empty()) {
            why = FeedReason(refused.reason, refused.skipped);
        } else if (!first && !copy_exists(places, feed)) {
            // The user deleted the copy while it was fetched: the
            // subscription has ended, as a refresh would find.
            remove_feed(places, old_url);
            return FetchStatus::good;
        } else {
            const CopyResult copy = store_feed_copy(answer.body, places.folder, feed.copy);
            if (copy.outcome == CopyStored::failed)
                why = {FeedProblem::season_folder_unwritable, 0, host_text(copy.why)};
            stored = copy.outcome == CopyStored::written;
        }
        asked_from = answer.body;
    } else if (answer.outcome == FeedAnswer::Outcome::not_modified) {
        if (first)
            why = {FeedProblem::not_modified_first};
        else
            asked_from = file_bytes(places.folder / feed.copy);
    }
    const std::optional<std::chrono::seconds> retry_after =
        answer.retry_after.empty() ? std::nullopt : parse_retry_after(answer.retry_after, when);

    if (!why.empty()) {
        print_failure(feed.url, outcome, why);
        if (first)
            return FetchStatus::failed;
        feed.failures = std::min(feed.failures + 1, 1000);
        feed.next_due = when + failure_wait(feed.failures, retry_after);
        if (!replace_feed(places, old_url, feed))
            print_line(feed.url,
                       english_feed_reason({FeedProblem::record_unwritable, 0, host_text(places.record.string())}));
        return FetchStatus::failed;
    }
    feed.failures = 0;
    feed.last_success = when;
    feed.next_due = when + refresh_interval(asked_refresh(asked_from));
    if (answer.outcome == FeedAnswer::Outcome::body) {
        feed.etag = is_keepable_validator(answer.etag) ? answer.etag : std::string();
        feed.last_modified = is_keepable_validator(answer.last_modified) ? answer.last_modified : std::string();
    }
    // Moved for good: onto another subscription's address, the two become
    // this one, once no other process fetches that one.
    FileLock other_lock;
    if (!answer.moved_to.empty()) {
        const std::vector<Subscription> feeds = read_feed_record(places.record);
        const auto other = std::ranges::find(feeds, answer.moved_to, &Subscription::url);
        if (other != feeds.end() && other->copy != feed.copy)
            other_lock = lock_feed(places.record, other->copy, deadline + std::chrono::seconds(10));
        if (other == feeds.end() || other->copy == feed.copy || other_lock)
            feed.url = answer.moved_to;
    }
    if (!replace_feed(places, old_url, feed)) {
        if (first && stored) {
            std::error_code ignored;
            fs::remove(places.folder / feed.copy, ignored);
        }
        print_failure(feed.url, outcome, {FeedProblem::record_unwritable, 0, host_text(places.record.string())});
        return FetchStatus::failed;
    }
    return FetchStatus::good;
}

} // namespace

FetchStatus subscribe_feed(const std::string &argument, const FeedPlaces &places, std::chrono::milliseconds deadline,
                           const Clock &now)
{
    const FeedAddress address = feed_address(argument);
    if (address.kind != FeedAddress::Kind::fetched) {
        FeedReason why{address.problem};
        if (address.kind == FeedAddress::Kind::local_file)
            why.code = FeedProblem::local_file;
        else if (address.problem == FeedProblem::other_scheme)
            why.said = host_text(address.scheme);
        else if (address.problem == FeedProblem::not_an_address)
            why.said = address.refused;
        print_failure(argument, FeedOutcome::not_subscribed, why);
        return FetchStatus::failed;
    }
    if (places.record.empty() || places.folder.empty()) {
        print_failure(address.url, FeedOutcome::not_subscribed, {FeedProblem::no_folders});
        return FetchStatus::failed;
    }
    if (const std::string why = unwritable_config_folder(places); !why.empty()) {
        print_failure(address.url, FeedOutcome::not_subscribed, {FeedProblem::config_folder_unwritable, 0, why});
        return FetchStatus::failed;
    }
    // A record that cannot be read may name this feed and others: nothing
    // is fetched that could not be recorded.
    std::error_code unreadable;
    const std::vector<Subscription> feeds = read_feed_record(places.record, &unreadable);
    if (unreadable) {
        print_failure(
            address.url, FeedOutcome::not_subscribed,
            {FeedProblem::record_unreadable, 0, host_text(places.record.string() + ": " + unreadable.message())});
        return FetchStatus::failed;
    }
    const auto known = std::ranges::find(feeds, address.url, &Subscription::url);
    Subscription feed;
    if (known != feeds.end())
        feed = *known;
    else {
        feed.url = address.url;
        feed.copy = feed_copy_name(address.url);
    }
    const bool first = known == feeds.end() || !copy_exists(places, feed);
    // Another fetch of this feed is under way: wait for it, then ask again.
    const auto lock = lock_feed(places.record, feed.copy, deadline + std::chrono::seconds(10));
    if (!lock) {
        print_failure(feed.url, first ? FeedOutcome::not_subscribed : FeedOutcome::kept_copy,
                      {FeedProblem::another_fetch});
        return FetchStatus::failed;
    }
    // Asked again under the lock: the fetch that held it may have stored it.
    const bool first_now = known == feeds.end() || !copy_exists(places, feed);
    if (first_now) {
        feed.etag.clear();
        feed.last_modified.clear();
    }
    return fetch_one(feed, first_now, places, deadline, now);
}

FetchStatus refresh_due_feeds(const FeedPlaces &places, std::chrono::milliseconds deadline, const Clock &now)
{
    const sys_seconds start = now();
    const std::vector<Subscription> listed_feeds = read_feed_record(places.record);
    if (std::ranges::none_of(listed_feeds, [&](const Subscription &f) { return is_due(f, start); }))
        return FetchStatus::good;
    if (const std::string why = unwritable_config_folder(places); !why.empty()) {
        for (const Subscription &feed : listed_feeds)
            if (is_due(feed, start))
                print_failure(feed.url, FeedOutcome::kept_copy, {FeedProblem::config_folder_unwritable, 0, why});
        return FetchStatus::failed;
    }
    FetchStatus status = FetchStatus::good;
    for (const Subscription &listed : listed_feeds) {
        if (!is_due(listed, start))
            continue;
        const auto lock = lock_feed(places.record, listed.copy, {});
        if (!lock)
            continue; // another process is fetching it
        // Read again under the lock: another process may have just fetched it.
        const std::vector<Subscription> feeds = read_feed_record(places.record);
        const auto feed = std::ranges::find(feeds, listed.url, &Subscription::url);
        if (feed == feeds.end() || !is_due(*feed, start))
            continue;
        if (!copy_exists(places, *feed)) {
            // The user deleted the copy: the subscription has ended.
            remove_feed(places, feed->url);
            continue;
        }
        if (fetch_one(*feed, false, places, deadline, now) == FetchStatus::failed)
            status = FetchStatus::failed;
    }
    return status;
}

} // namespace toriv
