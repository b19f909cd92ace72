// The feeds' pure rules: which arguments are addresses and which are
// fetched, how an address is shown and named, when a feed is fetched
// again, the subscription record's text, the reasons of a failed fetch,
// and which host a certificate names.
#include "feeds/feed_reasons.h"
#include "feeds/feed_record.h"
#include "feeds/feed_url.h"
#include "feeds/refresh_timing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using toriv::FeedAddress;

namespace {

TEST(FeedUrl, AnArgumentIsAnAddressOnlyWithSchemeAndTwoSlashes)
{
    struct Case {
        const char *argument;
        bool url;
    };
    for (const Case &c :
         {Case{"webcal://example.org/f1.ics", true}, Case{"https://example.org/", true},
          Case{"file:///home/ann/f1.ics", true}, Case{"ftp://example.org/f1.ics", true}, Case{"f1:2026.ics", false},
          Case{"/home/ann/f1.ics", false}, Case{"f1.ics", false}, Case{"data:text/calendar,BEGIN", false},
          Case{"://example.org", false}, Case{"1http://example.org", false}})
        EXPECT_EQ(toriv::is_url_argument(c.argument), c.url) << c.argument;
}

TEST(FeedUrl, WhatIsFetchedRefusedOrOpened)
{
    struct Case {
        const char *given;
        FeedAddress::Kind kind;
        const char *result; // the fetched address, the local path, or a word of the reason
    };
    using enum FeedAddress::Kind;
    // clang-format off
    const Case cases[] = {
        {"webcal://example.org/f1.ics",            fetched,    "https://example.org/f1.ics"},
        {"webcals://example.org/f1.ics",           fetched,    "https://example.org/f1.ics"},
        {"WEBCAL://Example.ORG:443/f1.ics#top",    fetched,    "https://example.org/f1.ics"},
        {"https://example.org",                    fetched,    "https://example.org/"},
        {"https://example.org:8443/a?token=x",     fetched,    "https://example.org:8443/a?token=x"},
        {"https://ann:secret@example.org/a",       fetched,    "https://ann:secret@example.org/a"},
        {"https://[::1]:4443/f1.ics",              fetched,    "https://[::1]:4443/f1.ics"},
        {"http://example.org/f1.ics",              refused,    "plain http"},
        {"ftp://example.org/f1.ics",               refused,    "ftp:"},
        {"https:///f1.ics",                        refused,    "host"},
        {"https://exa mple.org/",                  refused,    "spaces"},
        {"https://example.org:99999/",             refused,    "host"},
        {"https://example.org:0/",                 refused,    "host"},
        {"https://example.org:/",                  refused,    "host"},
        {"file:///home/ann/F1%202026.ics",         local_file, "/home/ann/F1 2026.ics"},
        {"file://localhost/tmp/f1.ics",            local_file, "/tmp/f1.ics"},
        {"file://server/share/f1.ics",             refused,    "another computer"},
        {"file:///tmp/%00.ics",                    refused,    "%-escape"},
        {"file:///tmp/%4.ics",                     refused,    "%-escape"},
    };
    // clang-format on
    for (const Case &c : cases) {
        const FeedAddress address = toriv::feed_address(c.given);
        EXPECT_EQ(address.kind, c.kind) << c.given;
        switch (c.kind) {
        case fetched:
            EXPECT_EQ(address.url, c.result) << c.given;
            break;
        case local_file:
            EXPECT_EQ(address.local_path, c.result) << c.given;
            break;
        case refused:
            EXPECT_NE(address.refused.find(c.result), std::string::npos) << c.given << ": " << address.refused;
            break;
        }
    }
}

TEST(FeedUrl, WebcalAndHttpsOfOneAddressAreOneFeedWithOneCopyName)
{
    const std::string a = toriv::feed_address("webcal://Example.org/f1.ics").url;
    const std::string b = toriv::feed_address("https://example.org:443/f1.ics").url;
    EXPECT_EQ(a, b);
    EXPECT_EQ(toriv::feed_copy_name(a), toriv::feed_copy_name(b));
    EXPECT_NE(toriv::feed_copy_name(a), toriv::feed_copy_name("https://example.org/f2.ics"));
    EXPECT_TRUE(toriv::is_feed_copy_name(toriv::feed_copy_name(a)));
    for (const char *name : {"feed-0123456789abcdeF.ics", "feed-0123.ics", "../feed-0123456789abcdef.ics",
                             "feed-0123456789abcdef.ics.tmp"})
        EXPECT_FALSE(toriv::is_feed_copy_name(name)) << name;
}

TEST(FeedUrl, PasswordsAndQueryValuesAreNeverShown)
{
    EXPECT_EQ(toriv::shown_url("https://ann:secret@example.org/f1.ics?token=abc&year=2027#x"),
              "https://ann@example.org/f1.ics?token=…&year=…");
    EXPECT_EQ(toriv::shown_url("webcal://example.org/f1.ics?abc"), "webcal://example.org/f1.ics?…");
    EXPECT_EQ(toriv::shown_url("https://example.org/f1.ics"), "https://example.org/f1.ics");
    EXPECT_EQ(toriv::shown_url("https://a:b@example.org"), "https://a@example.org");
}

TEST(Refresh, DurationsAsTheCalendarWritesThem)
{
    EXPECT_EQ(toriv::parse_ical_duration("PT12H"), 12h);
    EXPECT_EQ(toriv::parse_ical_duration("P1D"), 24h);
    EXPECT_EQ(toriv::parse_ical_duration("P1W"), 168h);
    EXPECT_EQ(toriv::parse_ical_duration("P1DT2H30M5S"), 26h + 30min + 5s);
    EXPECT_EQ(toriv::parse_ical_duration("+PT1H"), 1h);
    for (const char *bad : {"", "P", "PT", "-PT1H", "PT1D", "P1H", "12H", "PT1H1", "P99999999999D", "PTT1H"})
        EXPECT_EQ(toriv::parse_ical_duration(bad), std::nullopt) << bad;
}

TEST(Refresh, TheIntervalAFeedAsksForHeldBetweenAnHourAndAWeek)
{
    struct Case {
        const char *ics;
        std::chrono::seconds interval;
    };
    // clang-format off
    const Case cases[] = {
        {"BEGIN:VCALENDAR\r\nX-PUBLISHED-TTL:PT6H\r\nBEGIN:VEVENT\r\n",                   6h},
        {"BEGIN:VCALENDAR\nREFRESH-INTERVAL;VALUE=DURATION:P2D\nX-PUBLISHED-TTL:PT6H\n", 48h},
        {"BEGIN:VCALENDAR\nX-PUBLISHED-TTL:PT6H\nREFRESH-INTERVAL;VALUE=DURATION:P2D\n", 48h},
        {"BEGIN:VCALENDAR\nx-published-ttl:PT10M\n",                                     1h},
        {"BEGIN:VCALENDAR\nX-PUBLISHED-TTL:P30D\n",                                      168h},
        {"BEGIN:VCALENDAR\nX-PUBLISHED-TTL:soon\n",                                      12h},
        {"BEGIN:VCALENDAR\nBEGIN:VEVENT\nX-PUBLISHED-TTL:PT2H\nEND:VEVENT\n",            12h},
        {"BEGIN:VCALENDAR\nX-PUBLISHED-TTL-OTHER:PT2H\n",                                12h},
        {"",                                                                             12h},
    };
    // clang-format on
    for (const Case &c : cases)
        EXPECT_EQ(toriv::refresh_interval(toriv::asked_refresh(c.ics)), c.interval) << c.ics;
}

TEST(Refresh, FailuresBackOffFromAQuarterHourToADayAndHonourRetryAfter)
{
    EXPECT_EQ(toriv::failure_wait(1, std::nullopt), 15min);
    EXPECT_EQ(toriv::failure_wait(2, std::nullopt), 30min);
    EXPECT_EQ(toriv::failure_wait(3, std::nullopt), 1h);
    EXPECT_EQ(toriv::failure_wait(7, std::nullopt), 16h);
    EXPECT_EQ(toriv::failure_wait(8, std::nullopt), 24h);
    EXPECT_EQ(toriv::failure_wait(1000, std::nullopt), 24h);
    EXPECT_EQ(toriv::failure_wait(3, 2h), 2h);
    EXPECT_EQ(toriv::failure_wait(3, 10min), 1h);
    EXPECT_EQ(toriv::failure_wait(1, std::chrono::seconds(std::chrono::days(365))), std::chrono::days(7));
}

TEST(Refresh, RetryAfterInSecondsOrAsADate)
{
    const std::chrono::sys_seconds now = std::chrono::sys_days(std::chrono::year(1994) / 11 / 6) + 8h;
    EXPECT_EQ(toriv::parse_retry_after("120", now), 120s);
    EXPECT_EQ(toriv::parse_retry_after(" 120 ", now), 120s);
    EXPECT_EQ(toriv::parse_retry_after("Sun, 06 Nov 1994 08:49:37 GMT", now), 49min + 37s);
    EXPECT_EQ(toriv::parse_retry_after("Sat, 05 Nov 1994 08:49:37 GMT", now), 0s);
    for (const char *bad : {"", "-5", "soon", "Sun, 31 Feb 1994 08:49:37 GMT", "Sun, 06 Nov 1994 25:49:37 GMT",
                            "Sun, 06 Foo 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT"})
        EXPECT_EQ(toriv::parse_retry_after(bad, now), std::nullopt) << bad;
}

toriv::Subscription feed(const char *url)
{
    toriv::Subscription f;
    f.url = url;
    f.copy = toriv::feed_copy_name(url);
    f.last_success = std::chrono::sys_seconds(1'800'000'000s);
    f.last_attempt = std::chrono::sys_seconds(1'800'000'100s);
    f.next_due = std::chrono::sys_seconds(1'800'043'300s);
    f.failures = 2;
    f.etag = "W/\"abc\"";
    f.last_modified = "Sun, 06 Nov 2026 08:49:37 GMT";
    return f;
}

TEST(FeedRecord, WrittenFeedsReadBackTheSame)
{
    const std::vector<toriv::Subscription> feeds = {feed("https://example.org/f1.ics"),
                                                    feed("https://ann:k@example.net/a?token=x")};
    EXPECT_EQ(toriv::parse_feed_record(toriv::format_feed_record(feeds)), feeds);
    EXPECT_EQ(toriv::parse_feed_record(toriv::format_feed_record({})), std::vector<toriv::Subscription>{});
}

TEST(FeedRecord, ADamagedLineIsLeftOutAndTheOthersKept)
{
    const toriv::Subscription good = feed("https://example.org/f1.ics");
    const std::string head = "toriv feeds 1\n";
    const std::string good_line = toriv::format_feed_record(std::vector{good}).substr(head.size());
    const std::string copy = good.copy;
    // clang-format off
    const std::string damaged[] = {
        "http://example.org/x.ics\t" + copy + "\t0\t0\t0\t0\t\t\n",                 // not fetched
        "webcal://example.org/x.ics\t" + copy + "\t0\t0\t0\t0\t\t\n",               // not normalised
        "https://example.org/x.ics\t../../.bashrc\t0\t0\t0\t0\t\t\n",               // a name not made here
        "https://example.org/x.ics\tfeed-0000000000000000.ics\t-1\t0\t0\t0\t\t\n",   // negative time
        "https://example.org/x.ics\tfeed-0000000000000000.ics\t0\t0\t0\t99999\t\t\n",// failures out of range
        "https://example.org/x.ics\tfeed-0000000000000000.ics\t0\t0\t0\t0\t\t\t\n",  // a field too many
        "https://example.org/x.ics\tfeed-0000000000000000.ics\t0\t0\t0\n",          // fields missing
        "https://example.org/x.ics\tfeed-0000000000000000.ics\t01\t0\t0\t0\t\t\n",  // a leading zero
        good_line,                                                                   // a second line of one address
        "\n",
    };
    // clang-format on
    for (const std::string &line : damaged)
        EXPECT_EQ(toriv::parse_feed_record(head + good_line + line), std::vector{good}) << line;
    // A last line cut short, and a foreign file.
    EXPECT_TRUE(toriv::parse_feed_record(head + good_line.substr(0, good_line.size() - 1)).empty());
    EXPECT_TRUE(toriv::parse_feed_record("toriv feeds 2\n" + good_line).empty());
    EXPECT_TRUE(toriv::parse_feed_record(good_line).empty());
}

TEST(FeedRecord, ValidatorsThatCannotBeKeptAreDropped)
{
    toriv::Subscription f = feed("https://example.org/f1.ics");
    f.etag = "a\tb";
    f.last_modified = std::string(600, 'x');
    const auto back = toriv::parse_feed_record(toriv::format_feed_record(std::vector{f}));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].etag, "");
    EXPECT_EQ(back[0].last_modified, "");
}

TEST(FeedReasons, EachCodeHasBothTextsAndTravelsAsOneLine)
{
    using toriv::FeedProblem;
    struct Case {
        toriv::FeedReason reason;
        std::string_view english, japanese;
    };
    const Case cases[] = {
        {{FeedProblem::server_status, 404, "Not Found"},
         "the server answered 404 Not Found",
         "サーバーの応答: 404 Not Found"},
        {{FeedProblem::server_status, 500}, "the server answered 500", "サーバーの応答: 500"},
        {{FeedProblem::could_not_connect, 0, "Connection refused"},
         "could not connect (Connection refused)",
         "接続できませんでした"},
        {{FeedProblem::timed_out, 1500}, "no complete answer within 1.5 s", "時間内に応答がありませんでした: 1.5 s"},
        {{FeedProblem::config_folder_unwritable, 0, "/home/ann/.config/toriv: Permission denied"},
         "the configuration folder cannot be written: /home/ann/.config/toriv: Permission denied",
         "設定のフォルダーに書き込めません"},
        {{FeedProblem::decompression, 0, "gzip"},
         "the answer's compression (Content-Encoding: gzip) cannot be undone within 1 MiB",
         "圧縮された応答を展開できません"},
        {{toriv::Reason{toriv::Refusal::not_icalendar}, {}},
         "not an iCalendar file",
         "iCalendar のファイルではありません"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(toriv::english_feed_reason(c.reason), c.english);
        EXPECT_EQ(toriv::japanese_feed_reason(c.reason), c.japanese);
        for (const auto outcome : {toriv::FeedOutcome::not_subscribed, toriv::FeedOutcome::kept_copy}) {
            const std::string line = toriv::feed_reason_line(outcome, c.reason);
            toriv::FeedOutcome read_outcome{};
            toriv::FeedReason read;
            ASSERT_TRUE(toriv::read_feed_reason_line(line, read_outcome, read)) << line;
            EXPECT_EQ(read_outcome, outcome);
            EXPECT_EQ(read, c.reason);
        }
    }
    // Every code has a name, an English and a Japanese text of its own.
    std::set<std::string> english, japanese;
    for (int code = 1; code < toriv::last_feed_problem; ++code) {
        const toriv::FeedReason reason(static_cast<FeedProblem>(code), 7, "x");
        EXPECT_TRUE(english.insert(toriv::english_feed_reason(reason)).second) << code;
        EXPECT_TRUE(japanese.insert(toriv::japanese_feed_reason(reason)).second) << code;
        EXPECT_EQ(toriv::japanese_feed_reason(reason).find("the "), std::string::npos) << code;
        toriv::FeedOutcome outcome{};
        toriv::FeedReason read;
        EXPECT_TRUE(toriv::read_feed_reason_line(toriv::feed_reason_line(toriv::FeedOutcome::kept_copy, reason),
                                                 outcome, read));
        EXPECT_EQ(read, reason);
    }
    // What is not such a line is no reason: the window then says so itself.
    for (std::string_view line :
         {"", "接続できませんでした", "not-subscribed", "not-subscribed none 0", "not-subscribed server_status x",
          "kept-copy nonsense 0", "not-subscribed server_status 404 a\x1b]0;title\x07",
          "not-subscribed season_refused 99 0 0 0 0 0 0 0 0"}) {
        toriv::FeedOutcome outcome{};
        toriv::FeedReason read;
        EXPECT_FALSE(toriv::read_feed_reason_line(line, outcome, read)) << line;
    }
}

TEST(FeedReasons, WhatAHostSaysIsCutAndEscaped)
{
    struct Case {
        std::string given, shown;
    };
    const Case cases[] = {
        {"Not Found", "Not Found"},
        {"\x1b]0;owned\x07\x1b[2J", "\\x1B]0;owned\\x07\\x1B[2J"},
        {"a\nb\tc\\d", "a\\nb\\tc\\\\d"},
        {"\xc2\x9b"
         "31m",
         "\\xC2\\x9B31m"},                                                                            // a C1 control
        {"\xe8\xa6\x8b\xe3\x81\xa4\xe3\x81\x8b\xe3\x82\x89\xe3\x81\xaa\xe3\x81\x84", "見つからない"}, // UTF-8 stays
        {"caf\xe9", "caf\\xE9"}, // Latin-1, not UTF-8
        {std::string(60'000, 'x'), std::string(toriv::max_host_text_bytes, 'x') + "…"},
        {std::string(159, 'x') + "見", std::string(159, 'x') + "…"}, // never cut inside a character
    };
    for (const Case &c : cases)
        EXPECT_EQ(toriv::host_text(c.given), c.shown) << c.given.substr(0, 40);
}

TEST(CertificateNames, OnlyTheAlternativeNamesCountAsRfc6125Has)
{
    struct Case {
        std::vector<std::string> names;
        std::string_view host;
        bool names_host;
    };
    const Case cases[] = {
        {{"localhost"}, "localhost", true},
        {{"nothing.example"}, "localhost", false},
        {{"nothing.example", "Feeds.Example.ORG."}, "feeds.example.org", true},
        {{"*.example.org"}, "feeds.example.org", true},
        {{"*.example.org"}, "example.org", false},
        {{"*.example.org"}, "a.feeds.example.org", false},
        {{"*.org"}, "example.org", false},
        {{"f*.example.org"}, "feeds.example.org", false},
        {{"*.*.org"}, "a.b.org", false},
        {{""}, "localhost", false},
        {{}, "localhost", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toriv::certificate_names_host(c.names, c.host), c.names_host)
            << c.host << " among " << (c.names.empty() ? "" : c.names[0]);
}

TEST(FeedRefresh, WhatIsDueAndTheWaitForTheNextOne)
{
    using namespace std::chrono;
    const sys_seconds now{seconds(1'800'000'000)};
    const auto due_at = [](sys_seconds t) {
        toriv::Subscription f = feed("https://example.org/f1.ics");
        f.next_due = t;
        return f;
    };
    EXPECT_TRUE(toriv::is_due(due_at(now), now));
    EXPECT_TRUE(toriv::is_due(due_at(sys_seconds{}), now));
    EXPECT_FALSE(toriv::is_due(due_at(now + seconds(1)), now));

    // The wait of a program that has just fetched, and when the companion,
    // which looks at the feeds whenever it wakes, fetches after its last
    // fetch began (none, or half a minute ago).
    struct Case {
        std::vector<sys_seconds> due;
        std::optional<seconds> wait;
        std::optional<sys_seconds> fetch_at, fetch_at_after_last;
    };
    const sys_seconds far{seconds(std::numeric_limits<std::int64_t>::max() / 2)};
    const sys_seconds last = now - seconds(30);
    const Case cases[] = {
        {{}, std::nullopt, std::nullopt, std::nullopt},
        {{now + hours(2), now + minutes(30)}, minutes(30), now + minutes(30), now + minutes(30)},
        // overdue: still a little wait, and at once for the companion
        {{now - hours(5)}, minutes(1), now - hours(5), last + minutes(1)},
        {{now + days(30)}, hours(24), now + days(30), now + days(30)}, // far off: looked at again daily
        {{far}, hours(24), far, far},
    };
    for (const Case &c : cases) {
        std::vector<toriv::Subscription> feeds;
        for (const sys_seconds t : c.due)
            feeds.push_back(due_at(t));
        EXPECT_EQ(toriv::wait_until_due(feeds, now), c.wait) << c.due.size();
        EXPECT_EQ(toriv::next_fetch(feeds, std::nullopt), c.fetch_at) << c.due.size();
        EXPECT_EQ(toriv::next_fetch(feeds, last), c.fetch_at_after_last) << c.due.size();
    }
}

} // namespace
