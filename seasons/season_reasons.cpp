// The texts of the reasons, English and Japanese, one row a code.
#include "seasons/season_reasons.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <numeric>
#include <string_view>

namespace toriv {
namespace {

// One row's two texts. Rows are indexed by the Refusal code's value, so they must follow the
// enum's order, and row 0, for Refusal::none, is empty. A text may hold %d or %e, which filled()
// replaces with the reason's detail.
struct Texts {
    std::string_view english;
    std::string_view japanese;
};

// A refusal's texts; a detail, where the code has one, follows them.
// clang-format off
constexpr std::array<Texts, last_refusal + 1> refusal_texts{{
    {"", ""},
    {"empty", "空のファイルです"},
    {"over 1 MiB", "1 MiB を超えています"},
    {"contains NUL bytes", "NUL バイトを含んでいます"},
    {"not an iCalendar file", "iCalendar のファイルではありません"},
    {"truncated: no END:VCALENDAR", "途中で切れています (END:VCALENDAR がありません)"},
    {"a line over %d KiB", "%d KiB を超える行があります"},
    {"not UTF-8 text", "UTF-8 のテキストではありません"},
    {"over %d lines", "%d 行を超えています"},
    {"over %d parameters on a line", "1 行のパラメーターが %d を超えています"},
    {"over %d parameters and list values", "パラメーターとリストの値が %d を超えています"},
    {"components nested too deeply", "入れ子が深すぎます"},
    {"a time-zone rule libical cannot expand cheaply", "展開できないタイムゾーンの規則があります"},
    {"no Grand Prix session", "グランプリのセッションがありません"},
    {"not a regular file", "通常のファイルではありません"},
    {"cannot be read: %e", "読めません: %e"},
    {"cannot be read: replaced while being opened", "読めません: 開く間に置き換えられました"},
    {"a vCalendar file (.vcs): only iCalendar files (.ics) are read",
     "vCalendar (.vcs) のファイルです。読み込めるのは iCalendar (.ics) だけです"},
    {"not a season file: the name does not end in .ics", "名前が .ics で終わっていません"},
    {"only the built-in seasons 2002-2005 and 2009", "組み込みのシーズン (2002～2005年と2009年) だけです"},
}};

// Why events were skipped: the reason alone, and after a count.
struct SkipTexts {
    std::string_view english;      // "an unknown time zone"
    std::string_view english_with; // "with an unknown time zone"
    std::string_view japanese;     // "タイムゾーンが不明なもの"
};
// Indexed by the Skip value, so the rows follow that enum's order: english stands alone,
// english_with reads after a count, and japanese is followed by its count.
constexpr std::array<SkipTexts, skip_kinds> skip_texts{{
    {"an invalid date", "with an invalid date", "日付が正しくないもの"},
    {"no start", "with no start", "開始のないもの"},
    {"an unknown time zone", "with an unknown time zone", "タイムゾーンが不明なもの"},
    {"a time zone past the first 16", "with a time zone past the first 16", "17 番目以降のタイムゾーンのもの"},
    {"no session named", "naming no session", "セッション名のないもの"},
    {"a recurrence rule", "with a recurrence rule", "繰り返し予定のもの"},
    {"another series", "of another series", "F1 以外のシリーズのもの"},
}};
// clang-format on

std::string japanese_errno(int error)
{
    // Japanese texts for a few errno values; any other code falls back to std::strerror's text.
    switch (error) {
    case EACCES:
    case EPERM:
        return "読む権限がありません";
    case ENOENT:
        return "ありません";
    case ELOOP:
        return "シンボリックリンクが循環しています";
    case EISDIR:
        return "フォルダーです";
    case EIO:
        return "入出力エラーです";
    case ENAMETOOLONG:
        return "名前が長すぎます";
    default:
        return std::strerror(error);
    }
}

// Replaces only the first %d, with the detail as a number, and the first %e, with the detail read
// as an errno. A text with neither comes back unchanged, so rows without a placeholder ignore the
// detail: "over %d lines" with detail 5000 gives "over 5000 lines".
std::string filled(std::string_view text, const Reason &reason, bool japanese)
{
    std::string out(text);
    if (const auto at = out.find("%d"); at != std::string::npos)
        out.replace(at, 2, std::to_string(reason.detail));
    if (const auto at = out.find("%e"); at != std::string::npos)
        out.replace(at, 2, japanese ? japanese_errno(reason.detail) : std::string(std::strerror(reason.detail)));
    return out;
}

const Texts &texts_of(Refusal code)
{
    // A code past the table takes row 0's empty text rather than reading out of bounds.
    const auto i = static_cast<std::size_t>(code);
    return refusal_texts[i < refusal_texts.size() ? i : 0];
}

// "2 with an invalid date, 1 with no start"; for one reason alone, the
// reason without its count where `alone` is set.
std::string english_reasons(const Skipped &skipped, bool alone)
{
    // Counted first so that a single nonzero reason can be told apart. With `alone` set, that
    // reason's bare text is returned without its count, as in "3 of 24 events skipped: an unknown
    // time zone".
    int reasons = 0;
    for (int n : skipped.by_reason)
        reasons += n > 0;
    std::string out;
    for (std::size_t i = 0; i < skip_kinds; ++i) {
        const int n = skipped.by_reason[i];
        if (n <= 0)
            continue;
        if (reasons == 1 && alone)
            return std::string(skip_texts[i].english);
        out += (out.empty() ? "" : ", ") + std::to_string(n) + " " + std::string(skip_texts[i].english_with);
    }
    return out;
}

std::string japanese_reasons(const Skipped &skipped)
{
    std::string out;
    for (std::size_t i = 0; i < skip_kinds; ++i) {
        const int n = skipped.by_reason[i];
        // The count follows the reason with the counter 件, and entries are joined by the
        // ideographic comma: "日付が正しくないもの 2 件、開始のないもの 1 件".
        if (n > 0)
            out += (out.empty() ? "" : "、") + std::string(skip_texts[i].japanese) + " " + std::to_string(n) + " 件";
    }
    return out;
}

} // namespace

int Skipped::total() const
{
    // Sums the skip counts only; Skipped::events, the number of events read, is not part of it.
    return std::accumulate(by_reason.begin(), by_reason.end(), 0);
}

std::string english_refusal(const Reason &reason, const Skipped &skipped)
{
    if (reason.code == Refusal::no_grand_prix_session && !skipped.empty()) {
        // "2 events with an unknown time zone"; "3 events: 2 with an
        // invalid date, 1 with no start".
        const int n = skipped.total();
        const std::string events = std::to_string(n) + (n == 1 ? " event" : " events");
        // When one reason accounts for every skipped event, that reason alone follows the count.
        // Otherwise each reason is listed with its own count, after a colon.
        for (std::size_t i = 0; i < skip_kinds; ++i) {
            if (skipped.by_reason[i] == n)
                return events + " " + std::string(skip_texts[i].english_with);
        }
        return events + ": " + english_reasons(skipped, false);
    }
    return filled(texts_of(reason.code).english, reason, false);
}

std::string japanese_refusal(const Reason &reason, const Skipped &skipped)
{
    // Only a file left with no Grand Prix that also had events skipped gets the breakdown in
    // brackets. Every other code, and that one with nothing skipped, takes its table row.
    if (reason.code == Refusal::no_grand_prix_session && !skipped.empty())
        return "グランプリのセッションがありません (" + japanese_reasons(skipped) + ")";
    return filled(texts_of(reason.code).japanese, reason, true);
}

std::string english_skipped(const Skipped &skipped)
{
    const int n = skipped.total();
    // Nothing skipped gives an empty string rather than "0 of N events skipped".
    if (n == 0)
        return {};
    return std::to_string(n) + " of " + std::to_string(skipped.events) +
           (skipped.events == 1 ? " event" : " events") + " skipped: " + english_reasons(skipped, true);
}

std::string japanese_skipped(const Skipped &skipped)
{
    const int n = skipped.total();
    if (n == 0)
        return {};
    return std::to_string(skipped.events) + " 件のうち " + std::to_string(n) +
           " 件のイベントを飛ばしました: " + japanese_reasons(skipped);
}

std::string reasons_text(const Reason &reason, const Skipped &skipped)
{
    // Ten numbers separated by single spaces: the code, the detail, the events read, then the
    // seven skip counts in Skip order. For example, a not_icalendar refusal with 3 of 24 events
    // skipped for an unknown zone gives "4 0 24 0 0 3 0 0 0 0".
    std::string out = std::to_string(static_cast<int>(reason.code)) + ' ' + std::to_string(reason.detail) + ' ' +
                      std::to_string(skipped.events);
    for (int n : skipped.by_reason)
        out += ' ' + std::to_string(n);
    return out;
}

bool read_reasons_text(std::string_view text, Reason &reason, Skipped &skipped)
{
    // Parses exactly 3 + skip_kinds numbers, each one after a single space. A missing number, a
    // doubled space or a leading '+' makes from_chars fail.
    std::array<int, 3 + skip_kinds> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            if (!text.starts_with(' '))
                return false;
            text.remove_prefix(1);
        }
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), numbers[i]);
        // Only the detail, which may hold an errno, is allowed to be negative; the code, event
        // count and skip counts must not be.
        if (error != std::errc{} || (i != 1 && numbers[i] < 0))
            return false;
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    }
    // Trailing text or a code past the last Refusal rejects the line, so the cast below never
    // makes an unknown code. Reason and skipped are written only on success.
    if (!text.empty() || numbers[0] > last_refusal)
        return false;
    reason = {static_cast<Refusal>(numbers[0]), numbers[1]};
    skipped.events = numbers[2];
    std::copy(numbers.begin() + 3, numbers.end(), skipped.by_reason.begin());
    return true;
}

} // namespace toriv
