/*
 * Writes Grands Prix into the cache's text and reads them back through CacheReader, refusing the
 * whole list at the first field that is missing, malformed or out of range. Each session is its
 * kind's number and a form word: Z for an instant in seconds since the epoch, C for a civil day, T
 * for a civil day with its minutes since midnight. read_grands_prix reads exactly the fields
 * put_grands_prix writes, in the same order.
 */
#include "season_cache_text.h"

namespace toriv {

using namespace std::chrono;

void put_string(std::string &out, std::string_view s)
{
    // The length comes first, so a string that holds spaces or newlines reads back whole: "ab\nc"
    // is written as "4\nab\nc\n", and the reader takes four bytes and then expects the newline.
    out += std::to_string(s.size());
    out += '\n';
    out += s;
    out += '\n';
}

void put_grands_prix(std::string &out, const std::vector<FileGrandPrix> &grands_prix)
{
    out += std::to_string(grands_prix.size()) + '\n';
    for (const FileGrandPrix &grand_prix : grands_prix) {
        put_string(out, grand_prix.name);
        out += std::to_string(grand_prix.sessions.size()) + '\n';
        for (const FileSession &s : grand_prix.sessions) {
            // The enum's number, which read_grands_prix accepts only from 1 to last_session_value.
            out += std::to_string(static_cast<int>(s.session));
            if (s.start.zoned) {
                // An instant, "Z seconds".
                out += " Z ";
                // Signed seconds, so an instant before 1970 round-trips as a negative number.
                out += std::to_string(s.start.instant.time_since_epoch().count()) + '\n';
            } else {
                // A day as it stands, "C y m d", or with its time of
                // day in minutes, "T y m d minutes".
                out += s.start.floating ? " T " : " C ";
                out += std::to_string(static_cast<int>(s.start.civil.year())) + ' ' +
                       std::to_string(static_cast<unsigned>(s.start.civil.month())) + ' ' +
                       std::to_string(static_cast<unsigned>(s.start.civil.day()));
                if (s.start.floating)
                    out += ' ' + std::to_string(s.start.time_of_day.count());
                out += '\n';
            }
        }
    }
}

std::optional<std::vector<FileGrandPrix>> read_grands_prix(CacheReader &in)
{
    const auto count = in.number<std::size_t>();
    // A count above the cache's byte bound cannot come from a cache the program wrote, so it is
    // refused before the loop starts.
    if (!count || *count > max_season_cache_bytes)
        return std::nullopt;
    std::vector<FileGrandPrix> grands_prix;
    for (std::size_t g = 0; g < *count; ++g) {
        auto name = in.string();
        const auto sessions = in.number<std::size_t>();
        if (!name || !sessions || *sessions > max_season_cache_bytes)
            return std::nullopt;
        FileGrandPrix grand_prix{std::move(*name), {}};
        for (std::size_t i = 0; i < *sessions; ++i) {
            const auto kind = in.number<int>();
            const auto form = in.word();
            // A kind out of range or a missing form word refuses the whole list, not just this
            // session.
            if (!kind || *kind < 1 || *kind > last_session_value || !form)
                return std::nullopt;
            FileSession session{{}, static_cast<Session>(*kind)};
            if (*form == "Z") {
                const auto seconds = in.number<std::int64_t>();
                if (!seconds)
                    return std::nullopt;
                session.start.zoned = true;
                session.start.instant = sys_seconds{std::chrono::seconds{*seconds}};
            } else if (*form == "C" || *form == "T") {
                const auto y = in.number<int>();
                const auto m = in.number<unsigned>();
                const auto d = in.number<unsigned>();
                if (!y || !m || !d)
                    return std::nullopt;
                // ok() refuses dates that the numbers alone let through, such as 2026 2 30 or
                // month 13.
                session.start.civil = year{*y} / month{*m} / day{*d};
                if (!session.start.civil.ok())
                    return std::nullopt;
                if (*form == "T") {
                    const auto minutes = in.number<int>();
                    // Minutes since midnight from 0 to 1439; 14:30 is 870.
                    if (!minutes || *minutes < 0 || *minutes >= 24 * 60)
                        return std::nullopt;
                    session.start.floating = true;
                    session.start.time_of_day = std::chrono::minutes{*minutes};
                }
            } else {
                // Any form word other than Z, C or T refuses the list.
                return std::nullopt;
            }
            grand_prix.sessions.push_back(session);
        }
        grands_prix.push_back(std::move(grand_prix));
    }
    return grands_prix;
}

} // namespace toriv
