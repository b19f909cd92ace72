#include "seasons.h"

#include "schedule/race_weekends.h"

#include <algorithm>
#include <ctime>
#include <iterator>
#include <set>
#include <tuple>

namespace toriv {

using namespace std::chrono;

year_month_day local_day(const SessionStart &start)
{
    if (!start.zoned)
        return start.civil;
    static const bool zone_read = [] {
        tzset();
        return true;
    }();
    (void)zone_read;
    const std::time_t t = static_cast<std::time_t>(start.instant.time_since_epoch().count());
    std::tm local{};
    if (!localtime_r(&t, &local))
        return {};
    return year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
           day{static_cast<unsigned>(local.tm_mday)};
}

Seasons Seasons::from_files(std::span<const SeasonFile> files)
{
    Seasons seasons;
    std::set<int> claimed;
    for (const SeasonFile &file : files) {
        struct Read {
            const FileGrandPrix *grand_prix;
            std::vector<Day> days;
            int year;
        };
        std::vector<Read> reads;
        std::set<int> years;
        for (const FileGrandPrix &grand_prix : file.grands_prix) {
            Read read{&grand_prix, {}, 0};
            for (const FileSession &session : grand_prix.sessions) {
                const year_month_day d = local_day(session.start);
                if (!d.ok() || built_in_season(d.year()))
                    continue;
                read.days.push_back({sys_days{d}, session.kind});
            }
            if (read.days.empty())
                continue;
            const auto first = std::ranges::min_element(read.days, {}, &Day::day)->day;
            read.year = static_cast<int>(year_month_day{first}.year());
            years.insert(read.year);
            reads.push_back(std::move(read));
        }
        std::set<int> won;
        std::ranges::set_difference(years, claimed, std::inserter(won, won.end()));
        claimed.insert(years.begin(), years.end());
        for (Read &read : reads) {
            if (!won.contains(read.year))
                continue;
            const auto [first, last] = std::ranges::minmax(read.days, {}, &Day::day);
            seasons.grands_prix_.push_back({read.grand_prix->name, first.day, last.day});
            seasons.days_.insert(seasons.days_.end(), read.days.begin(), read.days.end());
        }
    }

    std::ranges::sort(seasons.grands_prix_, [](const GrandPrixDays &a, const GrandPrixDays &b) {
        return std::tie(a.first, a.last, a.name) < std::tie(b.first, b.last, b.name);
    });
    // One entry a day, holding its most important session.
    std::ranges::stable_sort(seasons.days_, {}, &Day::day);
    std::vector<Day> days;
    for (const Day &d : seasons.days_) {
        if (!days.empty() && days.back().day == d.day)
            days.back().kind = most_important(days.back().kind, d.kind);
        else
            days.push_back(d);
    }
    seasons.days_ = std::move(days);
    return seasons;
}

DayKind Seasons::kind_on(sys_days day) const
{
    const auto it = std::ranges::lower_bound(days_, day, {}, &Day::day);
    return it != days_.end() && it->day == day ? it->kind : DayKind::none;
}

} // namespace toriv
