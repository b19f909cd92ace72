#include "seasons.h"

#include "schedule/race_weekends.h"
#include "seasons/grand_prix_names.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace toriv {

using namespace std::chrono;

LocalStart local_start(const SessionStart &start)
{
    if (!start.zoned)
        return {start.civil, start.floating, start.time_of_day};
    static const bool zone_read = [] {
        tzset();
        return true;
    }();
    (void)zone_read;
    const std::time_t t = static_cast<std::time_t>(start.instant.time_since_epoch().count());
    std::tm local{};
    if (!localtime_r(&t, &local))
        return {};
    return {year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                day{static_cast<unsigned>(local.tm_mday)},
            true, hours{local.tm_hour} + minutes{local.tm_min}};
}

year_month_day local_day(const SessionStart &start)
{
    return local_start(start).day;
}

namespace {

// A file's Grand Prix as the calendar places it: its sessions' local days,
// without the built-in years.
struct Placed {
    const FileGrandPrix *source = nullptr;
    std::vector<std::pair<sys_days, DaySession>> days; // grand_prix not yet set
    sys_days first, last;
    int year = 0;
    // The names table's entry, or the name it does not know: found only
    // when two files' Grands Prix of a year are compared.
    mutable std::optional<std::string> key;

    const std::string &entry() const
    {
        if (!key)
            key = shown_grand_prix_name(source->name).full;
        return *key;
    }
};

std::vector<Placed> place(const SeasonFile &file)
{
    std::vector<Placed> placed;
    for (const FileGrandPrix &grand_prix : file.grands_prix) {
        Placed p;
        p.source = &grand_prix;
        for (const FileSession &session : grand_prix.sessions) {
            const LocalStart start = local_start(session.start);
            if (start.day.ok() && !built_in_season(start.day.year()))
                p.days.emplace_back(sys_days{start.day}, DaySession{session.session, start.timed, start.time});
        }
        if (p.days.empty())
            continue;
        const auto [first, last] = std::ranges::minmax(p.days, {}, &std::pair<sys_days, DaySession>::first);
        p.first = first.first;
        p.last = last.first;
        p.year = static_cast<int>(year_month_day{p.first}.year());
        placed.push_back(std::move(p));
    }
    return placed;
}

bool overlap(sys_days first_a, sys_days last_a, sys_days first_b, sys_days last_b)
{
    return first_a <= last_b && first_b <= last_a;
}

// The same Grand Prix: the same entry of the names table, or days in common.
bool same_grand_prix(const Placed &a, const Placed &b)
{
    return overlap(a.first, a.last, b.first, b.last) || a.entry() == b.entry();
}

} // namespace

Seasons Seasons::from_files(std::span<const SeasonFile> files)
{
    // Each file's Grands Prix by year, the files in order of precedence.
    std::vector<std::vector<Placed>> placed;
    std::set<int> years;
    for (const SeasonFile &file : files) {
        placed.push_back(place(file));
        for (const Placed &p : placed.back())
            years.insert(p.year);
    }

    Seasons seasons;
    std::vector<const Placed *> all_shown;
    for (const int y : years) {
        std::vector<const Placed *> shown;
        std::vector<std::pair<sys_days, sys_days>> season_spans; // of the seasons ranked so far
        for (const std::vector<Placed> &file : placed) {
            std::vector<const Placed *> mine;
            for (const Placed &p : file) {
                if (p.year == y)
                    mine.push_back(&p);
            }
            if (mine.empty())
                continue;
            const bool season = mine.size() >= season_grands_prix;
            if (!season && !season_spans.empty())
                continue; // ranked below the base: set aside for this year
            std::vector<const Placed *> kept;
            for (const Placed *p : mine) {
                const bool hidden =
                    std::ranges::any_of(
                        season_spans,
                        [&](const auto &span) { return overlap(p->first, p->last, span.first, span.second); }) ||
                    std::ranges::any_of(shown, [&](const Placed *above) { return same_grand_prix(*p, *above); });
                if (!hidden)
                    kept.push_back(p);
            }
            if (season) {
                const auto first = std::ranges::min(mine, {}, &Placed::first)->first;
                const auto last = std::ranges::max(mine, {}, &Placed::last)->last;
                season_spans.emplace_back(first, last);
            }
            shown.insert(shown.end(), kept.begin(), kept.end());
        }
        all_shown.insert(all_shown.end(), shown.begin(), shown.end());
    }

    std::ranges::sort(all_shown, [](const Placed *a, const Placed *b) {
        return std::tie(a->first, a->last, a->source->name) < std::tie(b->first, b->last, b->source->name);
    });
    std::vector<std::pair<sys_days, DaySession>> sessions;
    for (const Placed *p : all_shown) {
        const auto index = static_cast<std::uint32_t>(seasons.grands_prix_.size());
        seasons.grands_prix_.push_back({p->source->name, p->first, p->last});
        seasons.shown_names_.push_back(shown_grand_prix_name(p->source->name).full);
        for (auto [day, session] : p->days) {
            session.grand_prix = index;
            sessions.emplace_back(day, session);
        }
        for (const FileSession &session : p->source->sessions) {
            const year_month_day day = local_day(session.start);
            if (session.start.zoned && day.ok() && !built_in_season(day.year()))
                seasons.timed_.push_back({session.start.instant, session.session, index});
        }
    }
    std::ranges::stable_sort(seasons.timed_, {}, &TimedSession::start);
    // By day, then the untimed, then by time; one entry a day holding its
    // most important session.
    std::ranges::stable_sort(sessions, [](const auto &a, const auto &b) {
        return std::tuple(a.first, a.second.timed, a.second.time) <
               std::tuple(b.first, b.second.timed, b.second.time);
    });
    seasons.sessions_.reserve(sessions.size());
    for (const auto &[day, session] : sessions) {
        const auto at = static_cast<std::uint32_t>(seasons.sessions_.size());
        seasons.sessions_.push_back(session);
        if (!seasons.days_.empty() && seasons.days_.back().day == day) {
            Day &d = seasons.days_.back();
            d.kind = most_important(d.kind, day_kind(session.session));
            ++d.sessions;
        } else {
            seasons.days_.push_back({day, day_kind(session.session), at, 1});
        }
    }
    return seasons;
}

DayKind Seasons::kind_on(sys_days day) const
{
    const auto it = std::ranges::lower_bound(days_, day, {}, &Day::day);
    return it != days_.end() && it->day == day ? it->kind : DayKind::none;
}

std::span<const DaySession> Seasons::sessions_on(sys_days day) const
{
    const auto it = std::ranges::lower_bound(days_, day, {}, &Day::day);
    if (it == days_.end() || it->day != day)
        return {};
    return std::span(sessions_).subspan(it->first_session, it->sessions);
}

} // namespace toriv
