#include "seasons.h"

#include "schedule/race_weekends.h"
#include "seasons/grand_prix_names.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <optional>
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

std::optional<sys_seconds> start_instant(const SessionStart &start)
{
    if (start.zoned)
        return start.instant;
    if (!start.floating || !start.civil.ok())
        return std::nullopt;
    std::tm local{};
    local.tm_year = static_cast<int>(start.civil.year()) - 1900;
    local.tm_mon = static_cast<int>(static_cast<unsigned>(start.civil.month())) - 1;
    local.tm_mday = static_cast<int>(static_cast<unsigned>(start.civil.day()));
    local.tm_hour = static_cast<int>(start.time_of_day.count() / 60);
    local.tm_min = static_cast<int>(start.time_of_day.count() % 60);
    local.tm_isdst = -1; // the zone's rule for that day says
    const std::time_t t = std::mktime(&local);
    if (t == static_cast<std::time_t>(-1)) // a minute's start is never one second before 1970
        return std::nullopt;
    return sys_seconds{seconds{t}};
}

namespace {

// Which file shows what: the rule is the one seasons.h states. Its reasons:
// a feed may be filtered (races only, the sprint weekends, a few Grands
// Prix picked by hand, the races still to come), so a file speaks only of
// what it lists. A Grand Prix on another weekend in a better file was
// moved, and the better file's days stand alone. Where a better file is
// plainly the whole season, a missing race is a cancellation; a feed of a
// few chosen weekends misses most of them and cancels nothing, and a feed
// of the races to come says nothing of the months before it. Nothing sets
// a file aside for a whole year: a user's correction of one race stands
// until a better file lists that same Grand Prix.

// A whole season misses at most one of this many Grands Prix of a lower
// file between its first and last: the few races called off in a season,
// never the most of it that a filtered feed leaves out.
constexpr std::size_t whole_season_misses = 5;

// Two files' sessions of one race weekend, seen in any zone, lie at most
// three days apart (a Thursday practice and a Sunday race; a Friday
// practice and a race on Monday in Tokyo); the same Grand Prix a week
// earlier or later is four days away or more.
constexpr days same_weekend_gap{3};

using Kinds = std::uint16_t; // a bit for each Session

constexpr Kinds kind_bit(Session session)
{
    return static_cast<Kinds>(1u << static_cast<unsigned>(session));
}

constexpr Kinds any_practice = kind_bit(Session::practice) | kind_bit(Session::practice1) |
                               kind_bit(Session::practice2) | kind_bit(Session::practice3);

// Whether a file that lists these kinds speaks of a session: free practice
// without a number stands for every practice, and a numbered one for
// practice without a number.
bool speaks_of(Kinds listed, Session session)
{
    if (session == Session::practice)
        return (listed & any_practice) != 0;
    if (practice_number(session) != 0 && (listed & kind_bit(Session::practice)))
        return true;
    return (listed & kind_bit(session)) != 0;
}

// A file's Grand Prix as the calendar places it: its sessions' local days,
// without the built-in years.
struct Placed {
    const FileGrandPrix *source = nullptr;
    std::vector<std::pair<sys_days, DaySession>> days; // grand_prix not yet set
    // Beside each of days, the instant its session starts at (start_instant():
    // none for an all-day date).
    std::vector<std::optional<sys_seconds>> instants;
    sys_days first, last;
    int year = 0;
    // The kinds of session the file speaks of, those it calls off too; of
    // a Grand Prix shown, those of every file that gave to it.
    Kinds kinds = 0;
    // The names table's entry, or the name it does not know, as shown;
    // found the first time it is asked for.
    mutable std::optional<std::string> key;

    const std::string &entry() const
    {
        if (!key)
            key = shown_grand_prix_name(source->name).full;
        return *key;
    }
};

std::vector<Placed> place(std::span<const FileGrandPrix> grands_prix)
{
    std::vector<Placed> placed;
    for (const FileGrandPrix &grand_prix : grands_prix) {
        Placed p;
        p.source = &grand_prix;
        for (const FileSession &session : grand_prix.sessions) {
            const LocalStart start = local_start(session.start);
            if (start.day.ok() && !built_in_season(start.day.year())) {
                p.days.emplace_back(sys_days{start.day}, DaySession{session.session, start.timed, start.time});
                p.instants.push_back(start_instant(session.start));
                p.kinds |= kind_bit(session.session);
            }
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

// Days between two spans of days; zero when they share one.
days apart(sys_days first_a, sys_days last_a, sys_days first_b, sys_days last_b)
{
    return std::max({first_a - last_b, first_b - last_a, days{0}});
}

days apart(const Placed &a, const Placed &b)
{
    return apart(a.first, a.last, b.first, b.last);
}

// The same Grand Prix: the same entry of the names table, or days in common.
bool same_grand_prix(const Placed &a, const Placed &b)
{
    return apart(a, b) == days{0} || a.entry() == b.entry();
}

// One file's Grands Prix of one year: those it lists, and those it calls
// off whole.
struct FileYear {
    std::vector<const Placed *> listed, called_off;
    sys_days first, last; // of the listed
};

// Whether the better file is plainly the whole season over its stretch of
// the year, as the lower file sees it.
bool whole_season(const FileYear &better, const FileYear &lower)
{
    if (better.listed.empty())
        return false;
    std::size_t there = 0, listed = 0;
    for (const Placed *p : lower.listed) {
        if (apart(p->first, p->last, better.first, better.last) != days{0})
            continue;
        ++there;
        const auto same = [&](const Placed *b) { return same_grand_prix(*p, *b); };
        if (std::ranges::any_of(better.listed, same) || std::ranges::any_of(better.called_off, same))
            ++listed;
    }
    return listed >= season_grands_prix && (there - listed) * whole_season_misses <= there;
}

// Adds the Grands Prix of one year to those shown, from its files in order
// of rank. A Grand Prix shown is the best-ranked file's, with the sessions
// of lower files on the same weekend that no file above them speaks of:
// its days, first, last and kinds grow with them.
void show_year(std::span<const FileYear> files, std::vector<Placed> &shown)
{
    const std::size_t first_shown = shown.size();
    for (std::size_t f = 0; f < files.size(); ++f) {
        const FileYear &file = files[f];
        // Each Grand Prix of the file meets at most one shown from above,
        // and each of those at most one of the file's: on the same weekend
        // first, then the nearest of the same name on another (a move).
        const std::size_t shown_above = shown.size();
        std::vector<bool> taken(shown_above, false);
        std::vector<std::optional<std::size_t>> met(file.listed.size());
        auto meet = [&](auto fits) {
            for (std::size_t i = 0; i < file.listed.size(); ++i) {
                if (met[i])
                    continue;
                std::optional<std::size_t> nearest;
                for (std::size_t s = first_shown; s < shown_above; ++s) {
                    if (!taken[s] && fits(*file.listed[i], shown[s]) &&
                        (!nearest || apart(*file.listed[i], shown[s]) < apart(*file.listed[i], shown[*nearest])))
                        nearest = s;
                }
                if (nearest) {
                    met[i] = nearest;
                    taken[*nearest] = true;
                }
            }
        };
        meet([](const Placed &p, const Placed &s) {
            return apart(p, s) <= same_weekend_gap && same_grand_prix(p, s);
        });
        std::vector<bool> moved(file.listed.size());
        for (std::size_t i = 0; i < met.size(); ++i)
            moved[i] = !met[i];
        meet([](const Placed &p, const Placed &s) { return p.entry() == s.entry(); });

        // Whether each better file is the whole season, asked only for a
        // Grand Prix that none of them lists.
        std::vector<std::optional<bool>> whole(f);
        auto is_whole = [&](std::size_t b) {
            if (!whole[b])
                whole[b] = whole_season(files[b], file);
            return *whole[b];
        };

        for (std::size_t i = 0; i < file.listed.size(); ++i) {
            const Placed &p = *file.listed[i];
            if (met[i] && moved[i])
                continue; // a better file gives it another weekend
            if (met[i]) {
                Placed &above = shown[*met[i]];
                for (std::size_t d = 0; d < p.days.size(); ++d) {
                    const auto &[day, session] = p.days[d];
                    if (speaks_of(above.kinds, session.session))
                        continue;
                    above.days.emplace_back(day, session);
                    above.instants.push_back(p.instants[d]);
                    above.first = std::min(above.first, day);
                    above.last = std::max(above.last, day);
                }
                above.kinds |= p.kinds;
                continue;
            }
            bool gone = false;
            for (std::size_t b = 0; b < f && !gone; ++b) {
                gone = std::ranges::any_of(files[b].called_off,
                                           [&](const Placed *c) { return same_grand_prix(p, *c); }) ||
                       (apart(p.first, p.last, files[b].first, files[b].last) == days{0} && is_whole(b));
            }
            if (!gone)
                shown.push_back(p);
        }
    }
}

// Two files' Grand Prix over New Year whose first local days fall in two
// years (one file's from 30 December, the other's from 1 January) is one
// Grand Prix: the same Grand Prix within a weekend of the other is of the
// earlier year. Only those within a week of the turn of a year are asked.
void one_year_over_new_year(std::vector<std::vector<Placed>> &placed)
{
    std::vector<std::pair<std::size_t, Placed *>> late, early; // by file
    for (std::size_t f = 0; f < placed.size(); ++f) {
        for (Placed &p : placed[f]) {
            if (p.last >= sys_days{year{p.year} / December / 25})
                late.emplace_back(f / 2, &p);
            if (p.first <= sys_days{year{p.year} / January / 7})
                early.emplace_back(f / 2, &p);
        }
    }
    for (auto &[f, e] : early) {
        for (const auto &[g, l] : late) {
            if (g != f && l->year == e->year - 1 && apart(*e, *l) <= same_weekend_gap && same_grand_prix(*e, *l)) {
                e->year = l->year;
                break;
            }
        }
    }
}

} // namespace

Seasons Seasons::from_files(std::span<const SeasonFile> files, YearRange only)
{
    // Every file's Grands Prix placed, then sorted by year, the files in
    // order of rank.
    std::vector<std::vector<Placed>> placed;
    placed.reserve(2 * files.size());
    for (const SeasonFile &file : files) {
        placed.emplace_back(place(file.grands_prix));
        placed.emplace_back(place(file.cancelled));
    }
    one_year_over_new_year(placed);
    std::map<int, std::vector<FileYear>> years;
    for (std::size_t f = 0; f < files.size(); ++f) {
        std::vector<Placed> &listed = placed[2 * f];
        const std::vector<Placed> &called_off = placed[2 * f + 1];
        std::map<int, FileYear> mine;
        for (const Placed &p : listed) {
            FileYear &y = mine[p.year];
            y.first = y.listed.empty() ? p.first : std::min(y.first, p.first);
            y.last = y.listed.empty() ? p.last : std::max(y.last, p.last);
            y.listed.push_back(&p);
        }
        for (const Placed &c : called_off) {
            // Sessions called off of a Grand Prix the file still lists are
            // what it says of that one; the rest is called off whole.
            const auto still = std::ranges::find_if(
                listed, [&](const Placed &p) { return apart(p, c) <= same_weekend_gap && same_grand_prix(p, c); });
            if (still != listed.end())
                still->kinds |= c.kinds;
            else
                mine[c.year].called_off.push_back(&c);
        }
        for (auto &[y, file_year] : mine)
            years[y].push_back(std::move(file_year));
    }

    std::vector<Placed> shown;
    for (const auto &[y, file_years] : years) {
        if (only.holds(y))
            show_year(file_years, shown);
    }

    std::ranges::sort(shown, [](const Placed &a, const Placed &b) {
        return std::tie(a.first, a.last, a.source->name) < std::tie(b.first, b.last, b.source->name);
    });
    Seasons seasons;
    std::vector<std::pair<sys_days, DaySession>> sessions;
    for (const Placed &p : shown) {
        const auto index = static_cast<std::uint32_t>(seasons.grands_prix_.size());
        seasons.grands_prix_.push_back({p.source->name, p.first, p.last});
        seasons.shown_names_.push_back(p.key); // where the rule needed it already
        for (auto [day, session] : p.days) {
            session.grand_prix = index;
            sessions.emplace_back(day, session);
        }
        for (std::size_t d = 0; d < p.days.size(); ++d) {
            if (p.instants[d])
                seasons.timed_.push_back({*p.instants[d], p.days[d].second.session, index});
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

void Seasons::add(const Seasons &other)
{
    if (other.empty())
        return;
    if (empty()) {
        *this = other;
        return;
    }
    // Other years' Grands Prix sort together, between two of these.
    const auto key = [](const GrandPrixDays &g) { return std::tie(g.first, g.last, g.name); };
    const auto at = static_cast<std::uint32_t>(
        std::ranges::lower_bound(grands_prix_, key(other.grands_prix_.front()), {}, key) - grands_prix_.begin());
    const auto added = static_cast<std::uint32_t>(other.grands_prix_.size());
    grands_prix_.insert(grands_prix_.begin() + at, other.grands_prix_.begin(), other.grands_prix_.end());
    shown_names_.insert(shown_names_.begin() + at, other.shown_names_.begin(), other.shown_names_.end());
    const auto mine = [&](std::uint32_t g) { return g < at ? g : g + added; };
    const auto theirs = [&](std::uint32_t g) { return g + at; };

    // Sessions of one day and instants in the order from_files() gives:
    // by time, then by Grand Prix (a Grand Prix's own keep their order).
    std::vector<TimedSession> timed;
    timed.reserve(timed_.size() + other.timed_.size());
    for (TimedSession t : timed_)
        timed.push_back({t.start, t.session, mine(t.grand_prix)});
    const auto middle = static_cast<std::ptrdiff_t>(timed.size());
    for (TimedSession t : other.timed_)
        timed.push_back({t.start, t.session, theirs(t.grand_prix)});
    std::ranges::inplace_merge(timed, timed.begin() + middle, {},
                               [](const TimedSession &t) { return std::tie(t.start, t.grand_prix); });
    timed_ = std::move(timed);

    std::vector<Day> days;
    std::vector<DaySession> sessions;
    days.reserve(days_.size() + other.days_.size());
    sessions.reserve(sessions_.size() + other.sessions_.size());
    const auto append = [&](sys_days day, std::span<const DaySession> of_day, auto index) {
        const auto first = static_cast<std::uint32_t>(sessions.size());
        DayKind kind = DayKind::none;
        for (DaySession s : of_day) {
            s.grand_prix = index(s.grand_prix);
            kind = most_important(kind, day_kind(s.session));
            sessions.push_back(s);
        }
        if (!days.empty() && days.back().day == day) {
            Day &d = days.back();
            const auto order = [](const DaySession &s) { return std::tuple(s.timed, s.time, s.grand_prix); };
            std::ranges::inplace_merge(sessions.begin() + d.first_session, sessions.begin() + first, sessions.end(),
                                       {}, order);
            d.kind = most_important(d.kind, kind);
            d.sessions += static_cast<std::uint32_t>(of_day.size());
        } else {
            days.push_back({day, kind, first, static_cast<std::uint32_t>(of_day.size())});
        }
    };
    const auto of = [](const Seasons &s, const Day &d) {
        return std::span(s.sessions_).subspan(d.first_session, d.sessions);
    };
    auto a = days_.cbegin();
    auto b = other.days_.cbegin();
    while (a != days_.cend() || b != other.days_.cend()) {
        if (b == other.days_.cend() || (a != days_.cend() && a->day <= b->day)) {
            append(a->day, of(*this, *a), mine);
            ++a;
        } else {
            append(b->day, of(other, *b), theirs);
            ++b;
        }
    }
    days_ = std::move(days);
    sessions_ = std::move(sessions);
}

const std::string &Seasons::shown_name(std::size_t grand_prix) const
{
    std::optional<std::string> &name = shown_names_[grand_prix];
    if (!name)
        name = shown_grand_prix_name(grands_prix_[grand_prix].name).full;
    return *name;
}

bool operator==(const Seasons &a, const Seasons &b)
{
    if (a.days_ != b.days_ || a.sessions_ != b.sessions_ || a.grands_prix_ != b.grands_prix_ || a.timed_ != b.timed_)
        return false;
    for (std::size_t g = 0; g < a.grands_prix_.size(); ++g) {
        if (a.shown_name(g) != b.shown_name(g))
            return false;
    }
    return true;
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
