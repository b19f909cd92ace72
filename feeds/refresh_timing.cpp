/*
 * Reads a feed's wishes for how often it is fetched and turns them, failures and a server's
 * Retry-After into waits. asked_refresh() finds a REFRESH-INTERVAL or X-PUBLISHED-TTL duration in
 * the calendar's head through parse_ical_duration(), refresh_interval() bounds it, and
 * failure_wait() doubles a backoff per failure. next_fetch() and wait_until_due() choose when the
 * earliest due subscription is taken up.
 */
#include "refresh_timing.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace toriv {

namespace {

using std::chrono::seconds;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// ASCII case folding only: lower-case letters are raised by 32 before comparing.
bool iequals(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) {
               return (x >= 'a' && x <= 'z' ? x - 32 : x) == (y >= 'a' && y <= 'z' ? y - 32 : y);
           });
}

// Digits as a number, nothing past ten digits.
std::optional<std::int64_t> number(std::string_view digits)
{
    // Ten digits at most keep any result, up to 9999999999, far inside int64; an empty string, a
    // sign or a space gives none.
    if (digits.empty() || digits.size() > 10 || !std::ranges::all_of(digits, is_digit))
        return std::nullopt;
    std::int64_t n = 0;
    for (const char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

// The value of a property line "NAME;params:value" when its name is name.
std::optional<std::string_view> property_value(std::string_view line, std::string_view name)
{
    // The name must end at ':' or ';', so "REFRESH-INTERVALS:P1W" is no match;
    // "REFRESH-INTERVAL;VALUE=DURATION:P1W" gives "P1W", the text after the first colon past the
    // name.
    if (line.size() <= name.size() || !iequals(line.substr(0, name.size()), name) ||
        (line[name.size()] != ':' && line[name.size()] != ';'))
        return std::nullopt;
    const std::size_t colon = line.find(':', name.size());
    if (colon == std::string_view::npos)
        return std::nullopt;
    return line.substr(colon + 1);
}

} // namespace

// An optional "+", then "P" and number-unit pairs, W and D before "T", H, M and S after it:
// "P1DT12H" is 86400 + 43200 = 129600 s. A "-", a number without its unit or a unit out of place
// gives none.
std::optional<seconds> parse_ical_duration(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (!text.starts_with('P') || text.size() < 3)
        return std::nullopt;
    text.remove_prefix(1);
    std::int64_t total = 0;
    bool in_time = false;
    bool any = false;
    while (!text.empty()) {
        if (text[0] == 'T') {
            if (in_time)
                return std::nullopt;
            in_time = true;
            text.remove_prefix(1);
            continue;
        }
        std::size_t digits = 0;
        while (digits < text.size() && is_digit(text[digits]))
            ++digits;
        const auto n = number(text.substr(0, digits));
        if (!n || digits == text.size())
            return std::nullopt;
        const char unit = text[digits];
        std::int64_t scale = 0;
        if (!in_time && unit == 'W')
            scale = 7 * 86400;
        else if (!in_time && unit == 'D')
            scale = 86400;
        else if (in_time && unit == 'H')
            scale = 3600;
        else if (in_time && unit == 'M')
            scale = 60;
        else if (in_time && unit == 'S')
            scale = 1;
        else
            return std::nullopt;
        total += *n * scale;
        // Checked after each pair, so the sum cannot overflow: at most ten years (315360000 s)
        // before a step, plus one pair's at most 9999999999 weeks, about 6e15 s.
        if (total > std::int64_t{10} * 365 * 86400)
            return std::nullopt;
        any = true;
        text.remove_prefix(digits + 1);
    }
    if (!any)
        return std::nullopt;
    return seconds(total);
}

std::optional<seconds> asked_refresh(std::string_view ics)
{
    std::optional<seconds> refresh_interval;
    std::optional<seconds> published_ttl;
    // The calendar's own properties come before its first component.
    int begins = 0;
    // Lines end at LF; a CR before it is dropped.
    while (!ics.empty()) {
        const std::size_t end = ics.find('\n');
        std::string_view line = ics.substr(0, end);
        ics = end == std::string_view::npos ? std::string_view() : ics.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // The first BEGIN: is the calendar's own; the second starts its first component, where the
        // search stops.
        if (line.starts_with("BEGIN:") && ++begins > 1)
            break;
        // The first value that parses is kept for each name; REFRESH-INTERVAL wins over
        // X-PUBLISHED-TTL when both are found.
        if (const auto value = property_value(line, "REFRESH-INTERVAL"); value && !refresh_interval)
            refresh_interval = parse_ical_duration(*value);
        if (const auto value = property_value(line, "X-PUBLISHED-TTL"); value && !published_ttl)
            published_ttl = parse_ical_duration(*value);
    }
    return refresh_interval ? refresh_interval : published_ttl;
}

seconds refresh_interval(std::optional<seconds> asked)
{
    // An asked interval is clamped into [shortest_refresh, longest_refresh]; none asked gives
    // default_refresh.
    return asked ? std::clamp(*asked, shortest_refresh, longest_refresh) : default_refresh;
}

seconds failure_wait(int failures, std::optional<seconds> retry_after)
{
    // One failure or none waits first_backoff, each further one doubles it up to longest_backoff:
    // with a first backoff of 60 s, three failures wait 240 s. Retry-After only lengthens the
    // wait, counting for at most longest_refresh.
    seconds wait = first_backoff;
    for (int i = 1; i < failures && wait < longest_backoff; ++i)
        wait *= 2;
    wait = std::min(wait, longest_backoff);
    if (retry_after)
        wait = std::max(wait, std::min(*retry_after, longest_refresh));
    return wait;
}

std::optional<seconds> parse_retry_after(std::string_view value, std::chrono::sys_seconds now)
{
    while (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
    // Spaces trimmed first; a delay in seconds is tried before a date.
    if (const auto n = number(value))
        return seconds(*n);
    // IMF-fixdate: "Sun, 06 Nov 1994 08:49:37 GMT".
    if (value.size() != 29 || value.substr(3, 2) != ", " || value.substr(25) != " GMT" || value[7] != ' ' ||
        value[11] != ' ' || value[16] != ' ' || value[19] != ':' || value[22] != ':')
        return std::nullopt;
    // The weekday's three letters are not checked; the month must be one of these names.
    static constexpr std::array<std::string_view, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto month = std::ranges::find(months, value.substr(8, 3));
    const auto day = number(value.substr(5, 2));
    const auto year = number(value.substr(12, 4));
    const auto hour = number(value.substr(17, 2));
    const auto minute = number(value.substr(20, 2));
    const auto second = number(value.substr(23, 2));
    // A second of 60 is let through.
    if (month == months.end() || !day || !year || !hour || !minute || !second || *hour > 23 || *minute > 59 ||
        *second > 60)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(*year)),
                                           std::chrono::month(static_cast<unsigned>(month - months.begin() + 1)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // Rejects dates that do not exist, such as 31 Feb.
    if (!date.ok())
        return std::nullopt;
    const auto when =
        std::chrono::sys_days(date) + std::chrono::hours(*hour) + std::chrono::minutes(*minute) + seconds(*second);
    // A date already past gives 0; at 08:49:00, "08:49:37 GMT" the same day gives 37 s.
    return when > now ? std::chrono::duration_cast<seconds>(when - now) : seconds(0);
}

std::chrono::sys_seconds system_now()
{
    // Floored to a whole second to match sys_seconds.
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

bool is_due(const Subscription &feed, std::chrono::sys_seconds now)
{
    // Due at its next_due moment itself, not only after it.
    return feed.next_due <= now;
}

std::optional<std::chrono::sys_seconds> next_fetch(std::span<const Subscription> feeds,
                                                   std::optional<std::chrono::sys_seconds> last_fetch)
{
    if (feeds.empty())
        return std::nullopt;
    // The earliest next_due; with last_fetch given, no sooner than shortest_due_wait after it.
    const std::chrono::sys_seconds next = std::ranges::min(feeds, {}, &Subscription::next_due).next_due;
    return last_fetch ? std::max(next, *last_fetch + shortest_due_wait) : next;
}

std::optional<std::chrono::seconds> wait_until_due(std::span<const Subscription> feeds, std::chrono::sys_seconds now)
{
    // now is passed as the last fetch, so a feed already due still waits shortest_due_wait; no
    // subscriptions give no wait.
    const auto next = next_fetch(feeds, now);
    if (!next)
        return std::nullopt;
    // Far-off times compared before they are subtracted: no overflow.
    if (*next >= now + longest_due_wait)
        return longest_due_wait;
    return *next - now;
}

} // namespace toriv
