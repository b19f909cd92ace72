/*
 * Builds the hover and accessible texts of days and of Grand Prix lines from the sessions Seasons
 * gives for each day. file_day_texts groups a day's sessions by Grand Prix in first-seen order,
 * then writes each name and its sessions into the tooltip and the description side by side.
 * built_in_day_texts gives one session's words. line_tooltip walks a Grand Prix's days backwards
 * to find its race.
 */
#include "day_texts.h"

#include <algorithm>
#include <array>

namespace toriv {

using namespace std::chrono;

namespace {

// Appends the last two decimal digits, zero-padded: 5 gives "05", 16 gives "16"; any hundreds are
// dropped.
void two_digits(std::string &out, long value)
{
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

// "3時", "1時30分"
void append_spoken_time(std::string &out, minutes time)
{
    // Whole hours first: 90 minutes gives "1時30分"; 300 gives "5時" alone, since the remainder is
    // zero.
    out += std::to_string(time.count() / 60);
    out += "時";
    if (time.count() % 60 != 0) {
        out += std::to_string(time.count() % 60);
        out += "分";
    }
}

} // namespace

DayTexts file_day_texts(sys_days day, const Seasons &seasons)
{
    DayTexts texts;
    const std::span<const DaySession> sessions = seasons.sessions_on(day);
    // The Grands Prix in the order of their first session of the day; a
    // day rarely holds more than one.
    std::array<std::uint32_t, 8> named{};
    std::size_t named_count = 0;
    // A Grand Prix is recorded only at its first session; past eight distinct ones the rest are
    // skipped, and their sessions get no text at all.
    for (const DaySession &s : sessions) {
        if (std::find(named.begin(), named.begin() + named_count, s.grand_prix) == named.begin() + named_count &&
            named_count < named.size())
            named[named_count++] = s.grand_prix;
    }
    for (std::size_t g = 0; g < named_count; ++g) {
        const std::string &name = seasons.shown_name(named[g]);
        // Separators go only between Grands Prix, so the texts start with the first name.
        if (!texts.tooltip.empty())
            texts.tooltip += '\n';
        texts.tooltip += name;
        if (!texts.description.empty())
            texts.description += "、";
        texts.description += name;
        for (const DaySession &s : sessions) {
            if (s.grand_prix != named[g])
                continue;
            // Each session of this Grand Prix takes its own tooltip line, in the order
            // sessions_on() gives them.
            texts.tooltip += '\n';
            texts.tooltip += shown_session(s.session);
            texts.description += "、";
            texts.description += spoken_session(s.session);
            if (s.timed) {
                texts.tooltip += ' ';
                append_hh_mm(texts.tooltip, s.time);
                texts.description += ' ';
                append_spoken_time(texts.description, s.time);
            }
        }
    }
    return texts;
}

DayTexts built_in_day_texts(DayKind kind)
{
    const Session session = session_of(kind);
    return {std::string(shown_session(session)), std::string(spoken_session(session))};
}

std::string line_tooltip(std::size_t grand_prix, const Seasons &seasons)
{
    const GrandPrixDays &days = seasons.grands_prix()[grand_prix];
    std::string tooltip = seasons.shown_name(grand_prix);
    // Its race: the last of its days that holds one.
    for (sys_days day = days.last; day >= days.first; day -= std::chrono::days{1}) {
        for (const DaySession &s : seasons.sessions_on(day)) {
            if (s.grand_prix != grand_prix || s.session != Session::race)
                continue;
            const year_month_day date{day};
            tooltip += '\n';
            tooltip += shown_session(Session::race);
            tooltip += ' ';
            // Month unpadded, day padded: June 3 reads "6/03".
            tooltip += std::to_string(static_cast<unsigned>(date.month()));
            tooltip += '/';
            two_digits(tooltip, static_cast<unsigned>(date.day()));
            if (s.timed) {
                tooltip += ' ';
                append_hh_mm(tooltip, s.time);
            }
            return tooltip;
        }
    }
    return tooltip;
}

} // namespace toriv
