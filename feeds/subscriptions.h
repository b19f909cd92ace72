// The user's view of the subscriptions: "toriv --subscriptions" lists each
// feed with its number, its address as it may be printed (no password, no
// query values), its last good answer and the years its copy holds, then
// each copy of a feed in the season folder that no record line names (a
// fetch ended between the copy and the record) as not subscribed; the
// copies are read through the season cache, as the window read them;
// "toriv --unsubscribe URL|N" removes a feed's record and its copy.
//
// Example of a list:
//   1  https://example.org/f1.ics?token=…  last updated 2026-12-13 09:00 UTC  2026-2027
//   2  https://example.net/season.ics      never updated
//   -  feed-0123456789abcdef.ics           not subscribed (no record line names it)  2026
#pragma once

#include "feed_record_file.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace toriv {

// The list, one line per feed; a line saying there is none when empty.
// cache: the season cache to take unchanged copies from (empty: none).
std::string list_subscriptions(const std::filesystem::path &record, const std::filesystem::path &folder,
                               const std::filesystem::path &cache = {});

// Removes the feed named by its address (webcal:// or https://) or by its
// number in the list, waiting for a fetch of that feed under way to end
// (it says so on stderr). Returns the English line to print; ok false when
// there was no such feed, the fetch did not end or the record could not be
// changed.
struct Unsubscribed {
    bool ok = false;
    std::string line;
};
Unsubscribed unsubscribe(const std::string &which, const std::filesystem::path &record,
                         const std::filesystem::path &folder);

// The month of the next Grand Prix in the copy of the feed at url (as given:
// webcal:// or https://), where the window moves once the first copy has
// landed; nothing when there is no copy or every Grand Prix in it has ended.
std::optional<std::chrono::year_month> feed_next_month(const std::string &url, const std::filesystem::path &folder,
                                                       std::chrono::year_month_day today);

} // namespace toriv
