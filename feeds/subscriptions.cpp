/*
 * Serves the command-line views of the subscription record. list_subscriptions pairs each record
 * line with its copy in the season folder, then names feed copies that no line names. unsubscribe
 * resolves a number or an address to one line, takes that feed's lock, rewrites the record without
 * the line and deletes the copy. feed_next_month reads one feed's copy directly. Each call reads
 * the record afresh.
 */
#include "subscriptions.h"

#include "feed_lock.h"
#include "feed_url.h"
#include "seasons/season_file.h"
#include "seasons/season_library.h"
#include "seasons/season_store.h"
#include "seasons/seasons.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>

namespace toriv {

namespace fs = std::filesystem;

namespace {

// How long an unsubscription waits for a fetch of its feed to end: a fetch
// holds the feed's lock for its exchange (30 s at most unless toriv-fetch
// is told otherwise) and the moment it takes to store what came.
constexpr std::chrono::milliseconds fetch_wait{40'000};

// The years of a copy, as the season cache holds it when it is unchanged
// (the window read it), else read now.
std::string years_of(const fs::path &copy, SeasonLibrary &copies)
{
    // An error from the check counts as no copy, as does a folder or any other non-regular entry.
    std::error_code error;
    if (!fs::is_regular_file(copy, error))
        return "no copy";
    const auto years = season_years(copies.read_file(copy));
    if (years.empty())
        return "no season";
    const auto year = [](std::chrono::year y) { return std::to_string(static_cast<int>(y)); };
    // One year prints alone; several print as front and back joined by a dash, e.g. {2026, 2027}
    // gives "2026-2027".
    return years.size() == 1 ? year(years.front()) : year(years.front()) + "-" + year(years.back());
}

std::string when(std::chrono::sys_seconds time)
{
    // The epoch itself marks a feed with no good answer yet, so it prints as never updated rather
    // than as a 1970 time.
    if (time.time_since_epoch().count() == 0)
        return "never updated";
    const std::time_t t = time.time_since_epoch().count();
    std::tm utc{};
    char text[64];
    // A failed conversion, or a text that does not fit the 64-byte buffer (strftime then returns
    // 0), gives the fallback line.
    if (!gmtime_r(&t, &utc) || std::strftime(text, sizeof text, "last updated %Y-%m-%d %H:%M UTC", &utc) == 0)
        return "last updated at an unknown time";
    return text;
}

} // namespace

std::string list_subscriptions(const fs::path &record, const fs::path &folder, const fs::path &cache)
{
    const std::vector<Subscription> feeds = read_feed_record(record);
    // One library serves the whole list, so every copy, recorded or not, goes through the same
    // cache.
    SeasonLibrary copies({}, cache, {});
    std::string text;
    // Numbers start at 1, the same numbering unsubscribe maps back with number - 1.
    for (std::size_t i = 0; i < feeds.size(); ++i)
        text += std::to_string(i + 1) + "  " + shown_url(feeds[i].url) + "  " + when(feeds[i].last_success) + "  " +
                years_of(folder / feeds[i].copy, copies) + "\n";
    std::vector<fs::path> unrecorded;
    for (const FoundSeasonFile &found : list_season_files({&folder, 1})) {
        const std::string name = found.path.filename().string();
        // A file is unrecorded only when its name has the feed-copy form and no record line's copy
        // equals it.
        if (is_feed_copy_name(name) && std::ranges::find(feeds, name, &Subscription::copy) == feeds.end())
            unrecorded.push_back(found.path);
    }
    // Sorted by path, so these lines keep a stable order whatever order the folder listing gave.
    std::ranges::sort(unrecorded);
    for (const fs::path &copy : unrecorded)
        text += "-  " + copy.filename().string() + "  not subscribed (no record line names it)  " +
                years_of(copy, copies) + "\n";
    // Empty text means there was neither a recorded feed nor an unrecorded copy.
    return text.empty() ? "No subscriptions.\n" : text;
}

Unsubscribed unsubscribe(const std::string &which, const fs::path &record, const fs::path &folder)
{
    std::error_code unreadable;
    // The read error is asked for here, so an unreadable record stops the change instead of
    // looking like an empty one.
    const std::vector<Subscription> feeds = read_feed_record(record, &unreadable);
    if (unreadable)
        return {false, "toriv: the subscription record " + record.string() + " cannot be read (" +
                           unreadable.message() + "); nothing was changed"};
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(which.data(), which.data() + which.size(), number);
    // A number only when all of which parses: "2" is feed 2, while "2x" or an address is taken as
    // an address.
    const bool by_number = error == std::errc() && end == which.data() + which.size();
    const std::string url = by_number ? std::string() : feed_address(which).url;
    // Numbers outside 1..size find nothing; with three feeds, both 0 and 4 give end.
    const auto feed = by_number ? (number >= 1 && number <= feeds.size() ? feeds.begin() + (number - 1) : feeds.end())
                                : std::ranges::find(feeds, url, &Subscription::url);
    // The empty-url test keeps an address that feed_address yields no url for from matching a
    // record line whose url is empty.
    if (feed == feeds.end() || (!by_number && url.empty()))
        return {false, "toriv: no subscription " + (by_number ? which : shown_url(which)) +
                           " (toriv --subscriptions lists them)"};
    // Kept by value: its url picks the line to erase, and its copy names the lock and the file to
    // delete.
    const Subscription gone = *feed;
    // Under the feed's lock, so that a fetch under way ends first: else it
    // would store its copy and put its record line back.
    FileLock lock = lock_feed(record, gone.copy, {});
    // The first try waits zero; only a busy lock prints the notice and then waits up to
    // fetch_wait.
    if (!lock && lock.error() == std::errc::device_or_resource_busy) {
        std::fprintf(stderr, "toriv: waiting for the fetch of %s to end\n", shown_url(gone.url).c_str());
        std::fflush(stderr);
        lock = lock_feed(record, gone.copy, fetch_wait);
    }
    if (!lock) {
        if (lock.error() == std::errc::device_or_resource_busy)
            return {false, "toriv: " + shown_url(gone.url) + " is still being fetched; nothing was changed"};
        return {false, "toriv: the feed's lock " + (record.parent_path() / (gone.copy + ".lock")).string() +
                           " cannot be taken (" + lock.error().message() + "); nothing was changed"};
    }
    std::error_code why;
    if (!change_feed_record(
            record,
            [&](std::vector<Subscription> &all) {
                // Matched by url, so the line goes whatever its place in the vector handed in.
                std::erase_if(all, [&](const Subscription &f) { return f.url == gone.url; });
            },
            &why))
        return {false,
                "toriv: the subscription record " + record.string() + " cannot be written (" + why.message() + ")"};
    // The copy is removed only once the record no longer names it, still under the lock. A copy
    // that cannot be removed is then listed as not subscribed.
    std::error_code ignored;
    fs::remove(folder / gone.copy, ignored);
    return {true, "Unsubscribed from " + shown_url(gone.url) + "\n"};
}

std::optional<std::chrono::year_month> feed_next_month(const std::string &url, const fs::path &folder,
                                                       std::chrono::year_month_day today)
{
    const FeedAddress address = feed_address(url);
    // Only a fetched address has a copy, so every other kind gives nothing.
    if (address.kind != FeedAddress::Kind::fetched)
        return std::nullopt;
    const std::vector<SeasonFile> files{read_season_file_at(folder / feed_copy_name(address.url))};
    return next_grand_prix_month(Seasons::from_files(files), today);
}

} // namespace toriv
