// A zone of the system's time-zone database (/usr/share/zoneinfo) written
// as the VTIMEZONE a calendar server sends: its whole history, from its
// first change on, in the shapes such servers write.
//
// The changes come from the zone's compiled file (TZif, RFC 8536) and, past
// its last listed change, from its closing POSIX rule, to 2105. A change is
// grouped with the changes of the same kind (the same offsets before and
// after, the same name) in the years that follow it as long as one yearly
// rule gives them all:
//   - the same date each year:             RRULE:FREQ=YEARLY;UNTIL=...
//   - a weekday's place in a month:        BYMONTH=4;BYDAY=1SU, BYDAY=-1SU
//   - a weekday among seven days of a month: BYMONTH=3;BYMONTHDAY=8,...,14;BYDAY=SU
//   - a weekday among seven days of the year, across a month's end:
//                                         BYYEARDAY=-92,...,-98;BYDAY=SU
// A rule still running in 2105 is written without an end; the changes no
// rule gives are listed, one RDATE each, beside the first of their kind.
//
// Example: zone_history("America/Toronto") holds, among its observances,
//   BEGIN:STANDARD
//   TZOFFSETFROM:-0400
//   TZOFFSETTO:-0500
//   TZNAME:EST
//   DTSTART:20071104T020000
//   RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU
//   END:STANDARD
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace toriv::tests {

namespace zone_history_detail {

using namespace std::chrono;

struct Change {
    std::int64_t utc;
    std::int32_t from; // offsets from UTC in seconds
    std::int32_t to;
    bool dst;
    std::string name;
};

inline std::int64_t big_endian(std::string_view bytes, std::size_t at, int size)
{
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i)
        v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    if (size == 4)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return static_cast<std::int64_t>(v);
}

// A POSIX TZ string's offset: "5", "-3:30", "+05:45:10" (west positive).
inline bool read_offset(std::string_view &s, std::int32_t &seconds)
{
    int sign = 1;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        sign = s[0] == '-' ? -1 : 1;
        s.remove_prefix(1);
    }
    std::int32_t total = 0;
    for (int part = 0; part < 3; ++part) {
        if (part > 0) {
            if (s.empty() || s[0] != ':')
                break;
            s.remove_prefix(1);
        }
        int n = 0, digits = 0;
        while (!s.empty() && s[0] >= '0' && s[0] <= '9') {
            n = n * 10 + (s[0] - '0');
            s.remove_prefix(1);
            ++digits;
        }
        if (digits == 0)
            return false;
        total += n * (part == 0 ? 3600 : part == 1 ? 60 : 1);
    }
    seconds = sign * total;
    return true;
}

inline bool read_name(std::string_view &s, std::string &name)
{
    if (!s.empty() && s[0] == '<') {
        const auto end = s.find('>');
        if (end == std::string_view::npos)
            return false;
        name = std::string(s.substr(1, end - 1));
        s.remove_prefix(end + 1);
        return true;
    }
    std::size_t n = 0;
    while (n < s.size() && ((s[n] >= 'A' && s[n] <= 'Z') || (s[n] >= 'a' && s[n] <= 'z')))
        ++n;
    name = std::string(s.substr(0, n));
    s.remove_prefix(n);
    return n >= 3;
}

// A rule's date and time of day: "M3.2.0/2", "J60", "59/-1".
struct PosixDate {
    char kind = 'M'; // 'M', 'J' (1..365, no 29 February), 'n' (0..365)
    int month = 0, week = 0, weekday = 0, day = 0;
    std::int32_t time = 7200;
};

inline bool read_date(std::string_view &s, PosixDate &d)
{
    const auto number = [&](int &n) {
        int digits = 0;
        n = 0;
        while (!s.empty() && s[0] >= '0' && s[0] <= '9') {
            n = n * 10 + (s[0] - '0');
            s.remove_prefix(1);
            ++digits;
        }
        return digits > 0;
    };
    if (!s.empty() && s[0] == 'M') {
        s.remove_prefix(1);
        if (!number(d.month) || s.empty() || s[0] != '.')
            return false;
        s.remove_prefix(1);
        if (!number(d.week) || s.empty() || s[0] != '.')
            return false;
        s.remove_prefix(1);
        if (!number(d.weekday))
            return false;
    } else if (!s.empty() && s[0] == 'J') {
        s.remove_prefix(1);
        d.kind = 'J';
        if (!number(d.day))
            return false;
    } else {
        d.kind = 'n';
        if (!number(d.day))
            return false;
    }
    if (!s.empty() && s[0] == '/') {
        s.remove_prefix(1);
        std::int32_t t = 0;
        if (!read_offset(s, t))
            return false;
        d.time = t;
    }
    return true;
}

inline sys_days day_of(const PosixDate &d, int y)
{
    const year yr{y};
    if (d.kind == 'J') {
        const sys_days jan1{yr / January / 1};
        const int leap_shift = yr.is_leap() && d.day >= 60 ? 1 : 0;
        return jan1 + days{d.day - 1 + leap_shift};
    }
    if (d.kind == 'n')
        return sys_days{yr / January / 1} + days{d.day};
    const auto m = month{static_cast<unsigned>(d.month)};
    const weekday wd{static_cast<unsigned>(d.weekday)};
    if (d.week == 5)
        return sys_days{yr / m / wd[last]};
    return sys_days{yr / m / wd[static_cast<unsigned>(d.week)]};
}

// The changes a closing POSIX rule gives after `after`, up to 2105.
inline void footer_changes(std::string_view tz, std::int64_t after, std::vector<Change> &out)
{
    std::string std_name, dst_name;
    std::int32_t std_west = 0;
    if (!read_name(tz, std_name) || !read_offset(tz, std_west) || tz.empty())
        return;
    if (!read_name(tz, dst_name))
        return;
    std::int32_t dst_west = std_west - 3600;
    if (!tz.empty() && tz[0] != ',' && !read_offset(tz, dst_west))
        return;
    PosixDate start, end;
    if (tz.empty() || tz[0] != ',')
        return;
    tz.remove_prefix(1);
    if (!read_date(tz, start) || tz.empty() || tz[0] != ',')
        return;
    tz.remove_prefix(1);
    if (!read_date(tz, end))
        return;
    const std::int32_t std_offset = -std_west, dst_offset = -dst_west;
    const int first = static_cast<int>(year_month_day{floor<days>(sys_seconds{seconds{after}})}.year());
    for (int y = first; y <= 2105; ++y) {
        const std::int64_t on =
            duration_cast<seconds>(day_of(start, y).time_since_epoch()).count() + start.time - std_offset;
        const std::int64_t off =
            duration_cast<seconds>(day_of(end, y).time_since_epoch()).count() + end.time - dst_offset;
        std::vector<Change> year{{on, std_offset, dst_offset, true, dst_name},
                                 {off, dst_offset, std_offset, false, std_name}};
        std::ranges::sort(year, {}, &Change::utc);
        for (Change &c : year) {
            if (c.utc > after)
                out.push_back(std::move(c));
        }
    }
}

// The changes of a TZif file, from 1800 on; empty for a file that is not one.
inline std::vector<Change> changes_of(std::string_view bytes)
{
    if (bytes.size() < 44 || bytes.substr(0, 4) != "TZif")
        return {};
    const auto counts = [&](std::size_t at) {
        std::array<std::int64_t, 6> c{};
        for (std::size_t i = 0; i < 6; ++i)
            c[i] = big_endian(bytes, at + 20 + 4 * i, 4);
        return c; // isut, isstd, leap, time, type, char
    };
    auto c = counts(0);
    const int size = bytes[4] >= '2' ? 8 : 4;
    std::size_t at = 44;
    if (size == 8) {
        at += static_cast<std::size_t>(c[3] * 5 + c[4] * 6 + c[5] + c[2] * 8 + c[1] + c[0]);
        if (bytes.size() < at + 44)
            return {};
        c = counts(at);
        at += 44;
    }
    const auto times = at;
    const auto indices = times + static_cast<std::size_t>(c[3] * size);
    const auto types = indices + static_cast<std::size_t>(c[3]);
    const auto names = types + static_cast<std::size_t>(c[4] * 6);
    const auto end = names + static_cast<std::size_t>(c[5] + c[2] * (size + 4) + c[1] + c[0]);
    if (bytes.size() < end || c[4] < 1)
        return {};
    struct Type {
        std::int32_t offset;
        bool dst;
        std::string name;
    };
    std::vector<Type> kinds;
    for (std::int64_t i = 0; i < c[4]; ++i) {
        const std::size_t t = types + static_cast<std::size_t>(i) * 6;
        const auto name_at = names + static_cast<unsigned char>(bytes[t + 5]);
        kinds.push_back({static_cast<std::int32_t>(big_endian(bytes, t, 4)), bytes[t + 4] != 0,
                         std::string(bytes.substr(name_at, bytes.find('\0', name_at) - name_at))});
    }
    std::vector<Change> out;
    const Type *before = &kinds[0];
    constexpr std::int64_t year_1800 = -5364662400;
    std::int64_t last = year_1800;
    for (std::int64_t i = 0; i < c[3]; ++i) {
        const std::int64_t t = big_endian(bytes, times + static_cast<std::size_t>(i * size), size);
        const auto k = static_cast<unsigned char>(bytes[indices + static_cast<std::size_t>(i)]);
        if (k >= kinds.size())
            return {};
        const Type &now = kinds[k];
        if (t >= year_1800 && (now.offset != before->offset || now.dst != before->dst || now.name != before->name)) {
            out.push_back({t, before->offset, now.offset, now.dst, now.name});
            last = t;
        }
        before = &now;
    }
    // The closing rule, on the line after the data.
    if (size == 8 && end < bytes.size() && bytes[end] == '\n') {
        const auto close = bytes.find('\n', end + 1);
        if (close != std::string_view::npos)
            footer_changes(bytes.substr(end + 1, close - end - 1), last, out);
    }
    return out;
}

inline std::string two(long n)
{
    return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

inline std::string four(long n)
{
    return two(n / 100) + two(n % 100);
}

inline std::string date_time(std::int64_t seconds_since_epoch, bool utc)
{
    const sys_seconds at{seconds{seconds_since_epoch}};
    const sys_days day = floor<days>(at);
    const year_month_day ymd{day};
    const hh_mm_ss hms{at - day};
    return four(static_cast<int>(ymd.year())) + two(static_cast<unsigned>(ymd.month())) +
           two(static_cast<unsigned>(ymd.day())) + "T" + two(hms.hours().count()) + two(hms.minutes().count()) +
           two(hms.seconds().count()) + (utc ? "Z" : "");
}

inline std::string offset_text(std::int32_t offset)
{
    const std::int32_t a = offset < 0 ? -offset : offset;
    std::string out = (offset < 0 ? "-" : "+") + two(a / 3600) + two(a / 60 % 60);
    if (a % 60)
        out += two(a % 60);
    return out;
}

constexpr std::string_view weekday_names[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

// The yearly rules a change fits, as numbers that compare equal for the
// same rule: kind * 100000 + its fields.
inline std::vector<int> rules_of(std::int64_t local)
{
    const sys_days day = floor<days>(sys_seconds{seconds{local}});
    const year_month_day ymd{day};
    const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const int d = static_cast<int>(static_cast<unsigned>(ymd.day()));
    const int wd = static_cast<int>(weekday{day}.c_encoding());
    const int month_days = static_cast<int>(static_cast<unsigned>((ymd.year() / ymd.month() / last).day()));
    const sys_days jan1{ymd.year() / January / 1};
    const sys_days dec31{ymd.year() / December / 31};
    std::vector<int> rules{m * 100 + d}; // the same date
    if (d <= 28)
        rules.push_back(100000 + m * 1000 + ((d - 1) / 7 + 1) * 10 + wd); // n-th weekday
    if (d + 7 > month_days)
        rules.push_back(200000 + m * 1000 + wd); // last weekday
    // The seven days the weekday falls among: within a month (28 days of
    // February, whatever the year), else counted from the year's end after
    // February or from its start before March, the same every year.
    for (int k = 0; k < 7; ++k) {
        const year_month_day first{day - days{k}}, last_day{day - days{k} + days{6}};
        if (first.year() != ymd.year() || last_day.year() != ymd.year())
            continue;
        if (first.month() == last_day.month() && (first.month() != February || last_day.day() <= 28d)) {
            rules.push_back(300000 + m * 1000 + static_cast<int>(static_cast<unsigned>(first.day())) * 10 + wd);
        } else if (first.month() >= March) {
            const int from_end = static_cast<int>((sys_days{first} - dec31).count()) - 1; // 31 December is -1
            rules.push_back(400000 + (-from_end) * 10 + wd);
        } else if ((sys_days{last_day} - jan1).count() + 1 <= 59) {
            rules.push_back(500000 + static_cast<int>((sys_days{first} - jan1).count() + 1) * 10 + wd);
        }
    }
    std::ranges::sort(rules);
    rules.erase(std::unique(rules.begin(), rules.end()), rules.end());
    return rules;
}

inline std::string rrule_of(int rule)
{
    const int kind = rule / 100000, fields = rule % 100000;
    const auto wd = kind == 0 ? std::string() : std::string(weekday_names[fields % 10]);
    std::string out = "RRULE:FREQ=YEARLY";
    const auto list = [](int first, int step) {
        std::string s;
        for (int i = 0; i < 7; ++i)
            s += (i ? "," : "") + std::to_string(first + step * i);
        return s;
    };
    switch (kind) {
    case 1:
        out += ";BYMONTH=" + std::to_string(fields / 1000) + ";BYDAY=" + std::to_string(fields / 10 % 100) + wd;
        break;
    case 2:
        out += ";BYMONTH=" + std::to_string(fields / 1000) + ";BYDAY=-1" + wd;
        break;
    case 3:
        out += ";BYMONTH=" + std::to_string(fields / 1000) + ";BYMONTHDAY=" + list(fields / 10 % 100, 1) +
               ";BYDAY=" + wd;
        break;
    case 4: // from the year's end, the latest day first
        out += ";BYYEARDAY=" + list(-(fields / 10) + 6, -1) + ";BYDAY=" + wd;
        break;
    case 5:
        out += ";BYYEARDAY=" + list(fields / 10, 1) + ";BYDAY=" + wd;
        break;
    default:
        break;
    }
    return out;
}

} // namespace zone_history_detail

// The VTIMEZONE of a zone of the system's database, with this TZID; empty
// when the zone's file cannot be read.
inline std::string zone_history(const std::string &zone, const std::string &tzid,
                                const std::string &folder = "/usr/share/zoneinfo")
{
    using namespace zone_history_detail;
    std::ifstream in(folder + "/" + zone, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const std::vector<Change> changes = changes_of(bytes);
    std::string out = "BEGIN:VTIMEZONE\nTZID:" + tzid + "\n";
    if (changes.empty()) {
        // One offset all along: the offset of the zone's only kind.
        if (bytes.substr(0, 4) != "TZif")
            return {};
        std::string footer = bytes.substr(bytes.rfind('\n', bytes.size() - 2) + 1);
        std::string_view tz = footer;
        std::string name;
        std::int32_t west = 0;
        if (!read_name(tz, name) || !read_offset(tz, west))
            return {};
        return out + "BEGIN:STANDARD\nTZOFFSETFROM:" + offset_text(-west) + "\nTZOFFSETTO:" + offset_text(-west) +
               "\nTZNAME:" + name + "\nDTSTART:18000101T000000\nEND:STANDARD\nEND:VTIMEZONE\n";
    }
    using Key = std::tuple<std::int32_t, std::int32_t, bool, std::string>;
    std::map<Key, std::vector<const Change *>> kinds;
    for (const Change &c : changes)
        kinds[{c.from, c.to, c.dst, c.name}].push_back(&c);
    const std::int64_t end_of_2104 = 4260211200; // 2105-01-01
    for (const auto &[key, list] : kinds) {
        const auto head = [&](const Change &c) {
            return std::string(c.dst ? "DAYLIGHT" : "STANDARD") + "\nTZOFFSETFROM:" + offset_text(c.from) +
                   "\nTZOFFSETTO:" + offset_text(c.to) + "\nTZNAME:" + c.name +
                   "\nDTSTART:" + date_time(c.utc + c.from, false) + "\n";
        };
        std::vector<const Change *> alone;
        for (std::size_t i = 0; i < list.size();) {
            const auto local = [&](std::size_t k) { return list[k]->utc + list[k]->from; };
            const auto year_of = [&](std::size_t k) {
                return static_cast<int>(year_month_day{floor<days>(sys_seconds{seconds{local(k)}})}.year());
            };
            const auto time_of = [&](std::size_t k) { return (local(k) % 86400 + 86400) % 86400; };
            std::vector<int> rules = rules_of(local(i));
            std::size_t j = i + 1;
            for (; j < list.size() && year_of(j) == year_of(j - 1) + 1 && time_of(j) == time_of(i); ++j) {
                std::vector<int> both;
                const std::vector<int> next = rules_of(local(j));
                std::ranges::set_intersection(rules, next, std::back_inserter(both));
                if (both.empty())
                    break;
                rules = std::move(both);
            }
            if (j - i < 2) {
                alone.push_back(list[i]);
                i = j;
                continue;
            }
            // The simplest rule that fits: the lowest kind.
            out += "BEGIN:" + head(*list[i]) + rrule_of(rules.front());
            if (list[j - 1]->utc < end_of_2104 - 366 * 86400)
                out += ";UNTIL=" + date_time(list[j - 1]->utc, true);
            out += "\nEND:" + std::string(list[i]->dst ? "DAYLIGHT" : "STANDARD") + "\n";
            i = j;
        }
        if (!alone.empty()) {
            out += "BEGIN:" + head(*alone.front());
            for (std::size_t k = 1; k < alone.size(); ++k)
                out += "RDATE:" + date_time(alone[k]->utc + alone[k]->from, false) + "\n";
            out += "END:" + std::string(alone.front()->dst ? "DAYLIGHT" : "STANDARD") + "\n";
        }
    }
    return out + "END:VTIMEZONE\n";
}

} // namespace toriv::tests
