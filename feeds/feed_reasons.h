// Why a fetch of a feed failed, as codes, each with its English text
// (toriv-fetch's line on stderr) and its Japanese text (the window's
// message box), side by side as the season reader's reasons are.
//
// toriv-fetch hands the window a reason as one line on stdout,
// feed_reason_line(), which the window reads back with read_feed_reason_line()
// and words in Japanese itself: no sentence is ever parsed.
//
// What a host said (a reason phrase, a scheme it redirected to) or what the
// system said (a TLS library's message) is outside text: host_text() cuts
// it to a short line and escapes its control characters and ill-formed
// bytes as problem_line() does, before it is printed or shown anywhere.
//
// Example: {FeedProblem::server_status, 404, "Not Found"} reads "the server
// answered 404 Not Found" in English and "サーバーの応答: 404 Not Found" in
// Japanese, and travels as the line "not-subscribed server_status 404 Not Found".
#pragma once

#include "seasons/season_reasons.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace toriv {

enum class FeedProblem : unsigned char {
    none,
    // The address.
    not_an_address, // said: what is wrong with it
    plain_http,
    other_scheme, // said: the scheme
    local_file,
    // The user's folders.
    no_folders,               // neither HOME nor the XDG folders give one
    config_folder_unwritable, // said: the system's reason
    record_unwritable,
    record_unreadable,        // said: the record and the system's reason
    season_folder_unwritable, // said: the system's reason
    another_fetch,            // another fetch of the feed held it past the wait
    // The exchange.
    could_not_connect, // said: the system's reason
    timed_out,         // detail: the deadline in milliseconds
    connection_cut,
    not_tls,          // the host answered in plain text where TLS was due
    old_tls,          // the host speaks no TLS version still accepted (1.2 or later)
    tls_failed,       // said: the TLS library's reason
    bad_certificate,  // said: what is wrong with it
    certificate_name, // said: the names the certificate gives, none of them the host
    too_big,
    decompression, // said: the Content-Encoding
    too_many_redirects,
    redirect_to_http,
    redirect_to_scheme, // said: the scheme
    server_status,      // detail: the status; said: its reason phrase
    not_modified_first,
    exchange_failed, // said: the network library's reason
    out_of_memory,   // detail: the bound in MiB
    out_of_time,     // detail: the bound of processor time in seconds
    // The answer itself.
    season_refused, // season: what the season reader said
};
inline constexpr int last_feed_problem = static_cast<int>(FeedProblem::season_refused);

struct FeedReason {
    FeedReason() = default;
    FeedReason(FeedProblem c, int d = 0, std::string s = {}) : code(c), detail(d), said(std::move(s)) { }
    // A season the reader refused.
    FeedReason(const Reason &r, const Skipped &s) : code(FeedProblem::season_refused), season(r), skipped(s) { }

    FeedProblem code = FeedProblem::none;
    int detail = 0;   // as the code says
    std::string said; // as the code says, made by host_text()
    Reason season{};  // season_refused: the reader's reason and skipped events
    Skipped skipped{};
    bool empty() const { return code == FeedProblem::none; }
    friend bool operator==(const FeedReason &, const FeedReason &) = default;
};

// Outside text as it may be printed and shown: at most max_host_text_bytes
// of it, cut between characters and marked "…" where cut; control
// characters escaped as problem_line() escapes them, and bytes that are not
// UTF-8 as "\xNN".
inline constexpr std::size_t max_host_text_bytes = 160;
std::string host_text(std::string_view text);

// "the server answered 404 Not Found".
std::string english_feed_reason(const FeedReason &reason);
// The same in Japanese, UTF-8, naming no file: "サーバーの応答: 404 Not Found".
std::string japanese_feed_reason(const FeedReason &reason);

// What became of the feed: a first subscription refused, or a subscribed
// feed whose stored copy stays.
enum class FeedOutcome { not_subscribed, kept_copy };

// One line, without its newline: "<outcome> <code name> <detail> <said>",
// or for a season the reader refused "<outcome> season_refused <the
// reader's reasons_text()>". Made of printable text only.
std::string feed_reason_line(FeedOutcome outcome, const FeedReason &reason);
// The reason of such a line; false for any other text.
bool read_feed_reason_line(std::string_view line, FeedOutcome &outcome, FeedReason &reason);

} // namespace toriv
