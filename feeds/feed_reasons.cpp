// The texts of the feeds' reasons, English and Japanese, one row a code.
#include "feed_reasons.h"

#include "seasons/problem_line.h"
#include "seasons/utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace toriv {
namespace {

// One row of the table, found by the code's value as its index; name is the word
// feed_reason_line() writes and read_feed_reason_line() looks up, so each must be unique and hold
// no space.
struct Texts {
    std::string_view name; // in the line handed to the window
    std::string_view english;
    std::string_view japanese;
};

// %d: the detail; %t: the detail as a time in milliseconds; %s: what was
// said, left out with its separator when nothing was.
// clang-format off
constexpr std::array<Texts, last_feed_problem + 1> texts{{
    {"none", "", ""},
    {"not_an_address", "%s", "アドレスが正しくありません"},
    {"plain_http", "plain http:// is refused: what comes over it can be changed on the way; "
                   "use the https:// or webcal:// address", "暗号化されない http:// のアドレスは使えません"},
    {"other_scheme", "the scheme %s: is not fetched: only webcal://, webcals:// and https:// addresses are",
                     "取得できない種類のアドレスです"},
    {"local_file", "a file:// address names a local file, which is not fetched",
                   "ローカルのファイルのアドレスです"},
    {"no_folders", "there is no configuration or season folder (HOME is not set)",
                   "設定またはシーズンのフォルダーがありません"},
    {"config_folder_unwritable", "the configuration folder cannot be written: %s",
                                 "設定のフォルダーに書き込めません"},
    {"record_unwritable", "the subscription record cannot be written: %s", "購読の記録を書き込めません"},
    {"record_unreadable", "the subscription record cannot be read, and is left as it is: %s",
                          "購読の記録を読めないため、変更しませんでした"},
    {"season_folder_unwritable", "the copy cannot be stored in the season folder: %s",
                                 "シーズンのフォルダーに保存できません"},
    {"another_fetch", "another fetch of this feed did not end", "この購読の別の取得が終わりません"},
    {"could_not_connect", "could not connect (%s)", "接続できませんでした"},
    {"timed_out", "no complete answer within %t", "時間内に応答がありませんでした: %t"},
    {"connection_cut", "the connection was cut before the whole answer came", "接続が途中で切れました"},
    {"not_tls", "the server answered without encryption (TLS), where an https:// address asks for it",
                "サーバーが暗号化 (TLS) で応答しません"},
    {"old_tls", "the server offers only TLS versions older than 1.2, which are refused",
                "サーバーの TLS が古すぎます (1.2 より前の版です)"},
    {"tls_failed", "no encrypted connection could be made (%s)", "暗号化した接続ができませんでした"},
    {"bad_certificate", "the server's certificate is not accepted (%s)", "サーバーの証明書を確認できませんでした"},
    {"certificate_name", "the server's certificate names other hosts (%s)",
                         "サーバーの証明書は別のホストのものです"},
    {"too_big", "the answer is over 1 MiB", "1 MiB を超えています"},
    {"decompression", "the answer's compression (Content-Encoding: %s) cannot be undone within 1 MiB",
                      "圧縮された応答を展開できません"},
    {"too_many_redirects", "more than 5 redirects", "転送が多すぎます"},
    {"redirect_to_http", "redirected to plain http://, which is refused: what comes over it can be changed "
                         "on the way", "暗号化されない http:// へ転送されました"},
    {"redirect_to_scheme", "redirected to the scheme %s:, which is not fetched",
                           "取得できない種類のアドレスへ転送されました"},
    {"server_status", "the server answered %d %s", "サーバーの応答: %d %s"},
    {"not_modified_first", "the server answered 304 Not Modified to a first request",
                           "サーバーの応答: 304 Not Modified (初めての取得です)"},
    {"exchange_failed", "the exchange failed (%s)", "通信に失敗しました"},
    {"out_of_memory", "the answer needed over %d MiB of memory: the fetch was stopped",
                      "応答が %d MiB を超えるメモリーを使うため、取得を中止しました"},
    {"out_of_time", "the fetch used over %d s of processor time: it was stopped",
                    "処理時間が %d 秒を超えたため、取得を中止しました"},
    {"season_refused", "", ""},
}};
// clang-format on

const Texts &texts_of(FeedProblem code)
{
    const auto i = static_cast<std::size_t>(code);
    // A value past the last row reads as the "none" row, whose texts are empty.
    return texts[i < texts.size() ? i : 0];
}

// "30 s", "0.5 s".
std::string seconds_text(int ms)
{
    char text[32];
    // Whole seconds print without a fraction: 30000 gives "30 s", and 500 goes through one decimal
    // as "0.5 s".
    if (ms % 1000 == 0)
        std::snprintf(text, sizeof text, "%d s", ms / 1000);
    else
        std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000);
    return text;
}

// Fills each placeholder only at its first place: %d and %t from detail, then %s from said; said
// goes in last, so a "%d" inside what a host said stays as it is.
std::string filled(std::string_view text, const FeedReason &reason)
{
    std::string out(text);
    if (const auto at = out.find("%d"); at != std::string::npos)
        out.replace(at, 2, std::to_string(reason.detail));
    if (const auto at = out.find("%t"); at != std::string::npos)
        out.replace(at, 2, seconds_text(reason.detail));
    if (const auto at = out.find("%s"); at != std::string::npos) {
        if (!reason.said.empty()) {
            out.replace(at, 2, reason.said);
        } else {
            // " (%s)", ": %s", " %s": the separator goes with it.
            std::size_t from = at;
            std::size_t to = at + 2;
            // Example: "could not connect (%s)" with nothing said loses the parentheses here, then
            // the space before them, leaving "could not connect".
            if (from > 0 && out[from - 1] == '(' && to < out.size() && out[to] == ')') {
                --from;
                ++to;
            }
            // For ": %s" the space goes here and the colon on the next test: "the subscription
            // record cannot be written: %s" becomes "the subscription record cannot be written".
            if (from > 0 && out[from - 1] == ' ')
                --from;
            if (from > 0 && out[from - 1] == ':')
                --from;
            out.erase(from, to - from);
        }
    }
    return out;
}

} // namespace

// Walks the text one decoded character at a time; a valid character goes through
// escape_controls(), and each byte of an ill-formed sequence becomes a four-character \x escape
// with two upper-case hex digits.
std::string host_text(std::string_view text)
{
    std::string out;
    auto hex = [&](std::string &to, unsigned char byte) {
        // Four characters and the terminating null.
        char digits[5];
        std::snprintf(digits, sizeof digits, "\\x%02X", static_cast<unsigned>(byte));
        to += digits;
    };
    for (std::size_t at = 0; at < text.size();) {
        const Decoded d = decode_utf8(text, at);
        const std::string_view bytes = text.substr(at, d.length);
        std::string piece;
        if (!d.valid) {
            for (char byte : bytes)
                hex(piece, static_cast<unsigned char>(byte));
        } else {
            piece = escape_controls(bytes);
        }
        // The cut falls between whole pieces, never inside a character or an escape; once the next
        // piece would pass max_host_text_bytes the mark is added and the rest dropped, so the
        // result may run over by the bytes of "…".
        if (out.size() + piece.size() > max_host_text_bytes) {
            out += "…";
            break;
        }
        out += piece;
        at += d.length;
    }
    return out;
}

std::string english_feed_reason(const FeedReason &reason)
{
    // A refused season carries the season reader's own reason, so its text comes from the reader
    // and not from the table, whose row for it is empty.
    if (reason.code == FeedProblem::season_refused)
        return english_refusal(reason.season, reason.skipped);
    return filled(texts_of(reason.code).english, reason);
}

std::string japanese_feed_reason(const FeedReason &reason)
{
    // As in English: the reader's Japanese words for a refused season.
    if (reason.code == FeedProblem::season_refused)
        return japanese_refusal(reason.season, reason.skipped);
    return filled(texts_of(reason.code).japanese, reason);
}

std::string feed_reason_line(FeedOutcome outcome, const FeedReason &reason)
{
    // Example: {another_fetch} as kept-copy gives "kept-copy another_fetch 0"; with nothing said
    // no trailing space is added.
    std::string line = outcome == FeedOutcome::not_subscribed ? "not-subscribed " : "kept-copy ";
    line += texts_of(reason.code).name;
    line += ' ';
    // For a refused season only the reader's reasons_text() follows the name, without detail or
    // said.
    if (reason.code == FeedProblem::season_refused)
        return line + reasons_text(reason.season, reason.skipped);
    line += std::to_string(reason.detail);
    if (!reason.said.empty())
        line += ' ' + reason.said;
    return line;
}

bool read_feed_reason_line(std::string_view line, FeedOutcome &outcome, FeedReason &reason)
{
    // Takes the text up to the next space and drops it with that space from line; with no space
    // left it takes all of line, leaving it empty.
    const auto word = [&line]() {
        const std::size_t end = line.find(' ');
        const std::string_view w = line.substr(0, end);
        line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
        return w;
    };
    const std::string_view how = word();
    if (how != "not-subscribed" && how != "kept-copy")
        return false;
    const std::string_view name = word();
    FeedReason read;
    const auto code = std::ranges::find(texts, name, &Texts::name);
    // The "none" row is refused, so no line can carry a reason whose empty() is true.
    if (code == texts.end() || code == texts.begin())
        return false;
    // The row's position is the code, as the table is laid out in the enum's order.
    read.code = static_cast<FeedProblem>(code - texts.begin());
    if (read.code == FeedProblem::season_refused) {
        if (!read_reasons_text(line, read.season, read.skipped))
            return false;
    } else {
        const std::string_view detail = word();
        // The detail must be the whole word as a decimal int: "404" reads, "404x" or an empty word
        // do not.
        const auto [end, error] = std::from_chars(detail.data(), detail.data() + detail.size(), read.detail);
        if (error != std::errc{} || end != detail.data() + detail.size())
            return false;
        // What was said came through host_text(): short, printable.
        if (line.size() > max_host_text_bytes + 4 ||
            std::ranges::any_of(line, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
            return false;
        // said stays empty when nothing follows the detail.
        read.said = line;
    }
    // outcome and reason are written only here, after every check, so a refused line leaves the
    // caller's values untouched.
    outcome = how == "not-subscribed" ? FeedOutcome::not_subscribed : FeedOutcome::kept_copy;
    reason = std::move(read);
    return true;
}

} // namespace toriv
