// Reading one season file at a path, uncached, as the program does at start:
// a full season of about 24 Grands Prix with five sessions each, in the two
// shapes the sites publish. The UTC kind is libical's parse and the checks
// around it; the TZID kind adds the zones' rules, which libical expands anew
// for every file read.
#include "seasons/season_file.h"
#include "tests/lib/zone_history.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Folds a line at 75 bytes, as the sites do, and ends it with CR LF.
std::string fold(std::string_view line)
{
    std::string out(line.substr(0, 75));
    for (std::size_t at = 75; at < line.size(); at += 74)
        out += "\r\n " + std::string(line.substr(at, 74));
    return out + "\r\n";
}

std::string two_digits(int n)
{
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// The session parts, their words and their day of the weekend (0 = Friday).
struct Session {
    std::string_view uid;
    std::string_view words;
    int day;
    std::string_view time;
};
// clang-format off
constexpr std::array sessions{
    Session{"fp1", "Practice 1", 0, "123000"}, Session{"fp2", "Practice 2", 0, "160000"},
    Session{"fp3", "Practice 3", 1, "123000"}, Session{"qualifying", "Qualifying", 1, "160000"},
    Session{"gp", "Race", 2, "150000"},
};
// clang-format on

// The date of day d of the weekend of round r: Fridays from 6 March, a week
// or two apart, inside months of 28 days to keep the arithmetic trivial.
std::string date(int round, int day)
{
    const int index = round * 10 + day; // 0..239
    return "2026" + two_digits(3 + index / 28) + two_digits(1 + index % 28);
}

std::string utc_season()
{
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//example-calendar.org//F1 Calendar//EN\r\n"
                       "CALSCALE:GREGORIAN\r\nMETHOD:PUBLISH\r\nX-WR-CALNAME:F1 Calendar 2026\r\n";
    for (int round = 0; round < 24; ++round) {
        const std::string gp = "GP" + two_digits(round + 1) + "_2026_";
        const std::string name = "Round " + std::to_string(round + 1) + " Grand Prix";
        for (const Session &s : sessions) {
            text += "BEGIN:VEVENT\r\nUID:http://2026.example-calendar.org/#" + gp + std::string(s.uid) +
                    "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" + date(round, s.day) + "T" + std::string(s.time) +
                    "Z\r\nDTEND:" + date(round, s.day) + "T235900Z\r\nSUMMARY:F1: " + std::string(s.words) + " (" +
                    name + ")\r\nCATEGORIES:" + std::string(s.words) + ",F1\r\nGEO:0;0\r\nEND:VEVENT\r\n";
        }
    }
    return text + "END:VCALENDAR\r\n";
}

// Zones as the sites write them: daylight saving by yearly rules since
// 1970, or one fixed offset.
std::string dst_zone(std::string_view tzid, std::string_view standard, std::string_view daylight,
                     std::string_view spring, std::string_view autumn)
{
    return "BEGIN:VTIMEZONE\r\nTZID:" + std::string(tzid) +
           "\r\nBEGIN:DAYLIGHT\r\nTZOFFSETFROM:" + std::string(standard) + "\r\nTZOFFSETTO:" + std::string(daylight) +
           "\r\nDTSTART:19700308T020000\r\nRRULE:FREQ=YEARLY;" + std::string(spring) +
           "\r\nEND:DAYLIGHT\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:" + std::string(daylight) +
           "\r\nTZOFFSETTO:" + std::string(standard) + "\r\nDTSTART:19701101T020000\r\nRRULE:FREQ=YEARLY;" +
           std::string(autumn) + "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
}

std::string fixed_zone(std::string_view tzid, std::string_view offset)
{
    return "BEGIN:VTIMEZONE\r\nTZID:" + std::string(tzid) +
           "\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:" + std::string(offset) + "\r\nTZOFFSETTO:" + std::string(offset) +
           "\r\nDTSTART:19700101T000000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
}

std::string tzid_season()
{
    constexpr std::string_view eu_spring = "BYMONTH=3;BYDAY=-1SU", eu_autumn = "BYMONTH=10;BYDAY=-1SU";
    constexpr std::string_view us_spring = "BYMONTH=3;BYDAY=2SU", us_autumn = "BYMONTH=11;BYDAY=1SU";
    // clang-format off
    constexpr std::array<std::string_view, 12> tzids{
        "Europe/Monaco", "Europe/Madrid", "Europe/London", "Europe/Budapest", "America/Toronto",
        "America/New_York", "America/Chicago", "Australia/Melbourne",
        "Asia/Tokyo", "Asia/Shanghai", "Asia/Bahrain", "Asia/Singapore"};
    // clang-format on
    std::string text = "BEGIN:VCALENDAR\r\nPRODID:-//Example Motorsport//Season Calendar 2026//EN\r\nVERSION:2.0\r\n"
                       "METHOD:PUBLISH\r\nX-WR-CALNAME:FORMULA 1 2026\r\n";
    text += dst_zone(tzids[0], "+0100", "+0200", eu_spring, eu_autumn);
    text += dst_zone(tzids[1], "+0100", "+0200", eu_spring, eu_autumn);
    text += dst_zone(tzids[2], "+0000", "+0100", eu_spring, eu_autumn);
    text += dst_zone(tzids[3], "+0100", "+0200", eu_spring, eu_autumn);
    text += dst_zone(tzids[4], "-0500", "-0400", us_spring, us_autumn);
    text += dst_zone(tzids[5], "-0500", "-0400", us_spring, us_autumn);
    text += dst_zone(tzids[6], "-0600", "-0500", us_spring, us_autumn);
    text += dst_zone(tzids[7], "+1000", "+1100", "BYMONTH=10;BYDAY=1SU", "BYMONTH=4;BYDAY=1SU");
    text += fixed_zone(tzids[8], "+0900");
    text += fixed_zone(tzids[9], "+0800");
    text += fixed_zone(tzids[10], "+0300");
    text += fixed_zone(tzids[11], "+0800");
    const std::string description =
        "DESCRIPTION:Le Grand Prix au circuit de la ville, trois jours de course. Billets, horaires et "
        "informations pratiques sur le site officiel\\, mis à jour chaque jour de la semaine de course; "
        "accès, parkings, navettes, zones réservées aux spectateurs, règlement intérieur du circuit, "
        "objets interdits et consignes de sécurité. Programme des courses d'appui, animations, "
        "séances d'autographes et concerts du soir, à retrouver aussi dans l'application officielle.";
    int uid = 1000;
    for (int round = 0; round < 24; ++round) {
        const std::string tzid(tzids[static_cast<std::size_t>(round) % tzids.size()]);
        const std::string name = "FORMULA 1 SPONSOR GRAND PRIX NUMBER " + std::to_string(round + 1) + " 2026";
        for (const Session &s : sessions) {
            const std::string start = date(round, s.day) + "T" + std::string(s.time);
            text += "BEGIN:VEVENT\r\nUID:" + std::to_string(++uid) +
                    "-2026@calendar.example-motorsport.com\r\nSEQUENCE:2\r\nSTATUS:CONFIRMED\r\n"
                    "DTSTAMP:20260110T090000Z\r\nDTSTART;TZID=" +
                    tzid + ":" + start + "\r\nDTEND;TZID=" + tzid + ":" + date(round, s.day) + "T235900\r\n" +
                    fold("SUMMARY:" + name + " - " + std::string(s.words)) + fold(description) +
                    fold("LOCATION:Circuit de la ville\\, Pays") + "TRANSP:OPAQUE\r\nEND:VEVENT\r\n";
        }
    }
    return text + "END:VCALENDAR\r\n";
}

// The file in a temporary folder for the benchmark's run.
class SeasonAtPath {
public:
    explicit SeasonAtPath(const std::string &bytes)
    {
        std::string pattern = (fs::temp_directory_path() / "season_file_bench.XXXXXX").string();
        if (mkdtemp(pattern.data()))
            folder_ = pattern;
        path_ = folder_ / "season.ics";
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    ~SeasonAtPath()
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    const fs::path &path() const { return path_; }

private:
    fs::path folder_;
    fs::path path_;
};

void read_each_time(benchmark::State &state, const std::string &bytes)
{
    const SeasonAtPath file(bytes);
    const toriv::SeasonFile first = toriv::read_season_file_at(file.path());
    if (!first.refused.empty() || first.grands_prix.size() != 24 || !first.skipped.empty()) {
        state.SkipWithError(("the season was not read whole: " + english_refusal(first.refused, first.skipped) +
                             english_skipped(first.skipped))
                                .c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(toriv::read_season_file_at(file.path()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

void BM_SeasonFileUtc(benchmark::State &state)
{
    read_each_time(state, utc_season());
}
BENCHMARK(BM_SeasonFileUtc)->Unit(benchmark::kMillisecond);

void BM_SeasonFileTzid(benchmark::State &state)
{
    read_each_time(state, tzid_season());
}
BENCHMARK(BM_SeasonFileTzid)->Unit(benchmark::kMillisecond);

// The same Grand Prix every week, one race an event, as a feed of a
// weekly series writes it: each event meets the Grands Prix of its name
// read before it, so the cost a event must not grow with the file.
std::string weekly_grand_prix(int events)
{
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//example.org//Weekly//EN\r\n";
    const std::chrono::sys_days first = std::chrono::year{2026} / 1 / 4;
    for (int i = 0; i < events; ++i) {
        const std::chrono::year_month_day day{first + std::chrono::weeks{i}};
        const std::string date = std::to_string(static_cast<int>(day.year())) +
                                 two_digits(static_cast<int>(static_cast<unsigned>(day.month()))) +
                                 two_digits(static_cast<int>(static_cast<unsigned>(day.day())));
        // Four lines an event: 2,400 of them stay inside the bound of
        // 10,000 lines.
        text += "BEGIN:VEVENT\r\nDTSTART:" + date + "T140000Z\r\nSUMMARY:F1: Grand Prix (Weekly Grand Prix)\r\n" +
                "END:VEVENT\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}

void BM_SeasonFileWeekly(benchmark::State &state)
{
    const auto events = static_cast<int>(state.range(0));
    const std::string bytes = weekly_grand_prix(events);
    const toriv::SeasonFile first = toriv::read_season_file(bytes);
    if (!first.refused.empty() || first.grands_prix.size() != static_cast<std::size_t>(events)) {
        state.SkipWithError("the weekly file was not read whole");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(toriv::read_season_file(bytes));
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    // The time an event: the same at every size when reading is linear.
    state.counters["per_event"] = benchmark::Counter(
        static_cast<double>(events), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SeasonFileWeekly)->Arg(600)->Arg(1200)->Arg(2400)->Unit(benchmark::kMillisecond);

// Hostile files at the reader's bounds, read from memory: the worst that is
// still read, and the worst shapes it refuses. Each must stay well under
// 100 ms of CPU.

std::string hostile_calendar(const std::string &body)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n" + body + "END:VCALENDAR\r\n";
}

std::string weekdays_among_days_zone(std::string_view first_start, std::string_view second_start)
{
    const std::string rule = "RRULE:FREQ=YEARLY;COUNT=100000;BYMONTH=1,2;BYDAY=MO,TU,WE,TH,FR,SA,SU;"
                             "BYMONTHDAY=1,2,3,4,5,6,7\r\n";
    return "BEGIN:VTIMEZONE\r\nTZID:Z\r\nBEGIN:STANDARD\r\nDTSTART:" + std::string(first_start) + "\r\n" + rule +
           "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0000\r\nEND:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:" +
           std::string(second_start) + "\r\n" + rule +
           "TZOFFSETFROM:+0000\r\nTZOFFSETTO:+0100\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
}

std::string monaco_in_zone(std::string_view year)
{
    return "BEGIN:VEVENT\r\nUID:" + std::string(year) +
           "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;TZID=Z:" + std::string(year) +
           "0607T140000\r\nSUMMARY:Monaco Grand Prix\r\n";
}

// Everything at once, just inside every bound: a zone whose rules make
// 2,996 changes from 1950 to 2104 (the budget is 3,000), 20,000 values in
// lists, 10,000 lines and 1 MiB.
std::string worst_read()
{
    std::string body = weekdays_among_days_zone("19500101T000000", "20460101T000000");
    body += monaco_in_zone("2099") + "END:VEVENT\r\n" + monaco_in_zone("1950");
    // The rules' own lists and TZID parameters count too.
    for (int values = 19970; values > 0; values -= 400) {
        body += "CATEGORIES:a";
        for (int value = 0; value < std::min(values, 400); ++value)
            body += ",a";
        body += "\r\n";
    }
    const std::string tail = "END:VEVENT\r\nEND:VCALENDAR\r\n";
    const std::size_t lines = static_cast<std::size_t>(std::count(body.begin(), body.end(), '\n')) + 5;
    const std::size_t room = toriv::max_season_file_bytes - 64 - body.size() - tail.size();
    const std::size_t filler_lines = 10000 - lines;
    const std::size_t filler_bytes = room / filler_lines - 14; // "DESCRIPTION:" and CR LF
    for (std::size_t i = 0; i < filler_lines; ++i)
        body += "DESCRIPTION:" + std::string(filler_bytes, 'x') + "\r\n";
    return hostile_calendar(body + "END:VEVENT\r\n");
}

// 1 MiB of long lines and list values, 8,000 a line, the list that goes
// over the bound last: refused after a whole pass over the bytes.
std::string worst_lists()
{
    std::string body = "BEGIN:VEVENT\r\nUID:1\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260607T140000Z\r\n"
                       "SUMMARY:Monaco Grand Prix\r\n";
    std::string list = "CATEGORIES:a";
    for (int value = 0; value < 8000; ++value)
        list += ",a";
    list += "\r\n";
    const std::string description = "DESCRIPTION:" + std::string(list.size() - 14, 'x') + "\r\n";
    while (body.size() + 4 * list.size() < toriv::max_season_file_bytes)
        body += description;
    return hostile_calendar(body + list + list + list + "END:VEVENT\r\n");
}

// Weekdays among days of the month from 1583, 713 bytes: refused before
// libical expands them.
std::string worst_rule()
{
    return hostile_calendar(weekdays_among_days_zone("15830101T000000", "15830101T000000") + monaco_in_zone("2099") +
                            "END:VEVENT\r\n" + monaco_in_zone("1950") + "END:VEVENT\r\n");
}

void read_hostile(benchmark::State &state, const std::string &bytes, std::string_view refused)
{
    const toriv::SeasonFile first = toriv::read_season_file(bytes);
    const std::string reason = toriv::english_refusal(first.refused, first.skipped);
    if (reason != refused) {
        state.SkipWithError(("not the outcome measured: \"" + reason + "\"").c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(toriv::read_season_file(bytes));
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

void BM_SeasonFileWorstRead(benchmark::State &state)
{
    read_hostile(state, worst_read(), "");
}
BENCHMARK(BM_SeasonFileWorstRead)->Unit(benchmark::kMillisecond);

void BM_SeasonFileWorstLists(benchmark::State &state)
{
    read_hostile(state, worst_lists(), "over 20000 parameters and list values");
}
BENCHMARK(BM_SeasonFileWorstLists)->Unit(benchmark::kMillisecond);

void BM_SeasonFileWorstRule(benchmark::State &state)
{
    read_hostile(state, worst_rule(), "a time-zone rule libical cannot expand cheaply");
}
BENCHMARK(BM_SeasonFileWorstRule)->Unit(benchmark::kMillisecond);

// Every day of the year's first week from 1583, in two observances: refused
// before libical expands it.
std::string worst_year_day_rule()
{
    const std::string rule = "RRULE:FREQ=YEARLY;COUNT=100000;BYYEARDAY=1,2,3,4,5,6,7\r\n";
    return hostile_calendar("BEGIN:VTIMEZONE\r\nTZID:Z\r\nBEGIN:STANDARD\r\nDTSTART:15830101T000000\r\n" + rule +
                            "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0000\r\nEND:STANDARD\r\nBEGIN:DAYLIGHT\r\n"
                            "DTSTART:15830101T000000\r\n" +
                            rule + "TZOFFSETFROM:+0000\r\nTZOFFSETTO:+0100\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n" +
                            monaco_in_zone("2099") + "END:VEVENT\r\n" + monaco_in_zone("1950") + "END:VEVENT\r\n");
}

void BM_SeasonFileWorstYearDayRule(benchmark::State &state)
{
    read_hostile(state, worst_year_day_rule(), "a time-zone rule libical cannot expand cheaply");
}
BENCHMARK(BM_SeasonFileWorstYearDayRule)->Unit(benchmark::kMillisecond);

// A season of 24 Grands Prix in one zone of the system's database, written
// with its whole history as calendar servers write it
// (tests/lib/zone_history.h).
std::string season_in_zone(const std::string &zone)
{
    const std::string tzid = "/example.org/20260101_1/" + zone;
    const std::string vtimezone = toriv::tests::zone_history(zone, tzid);
    if (vtimezone.empty())
        return {};
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n" + vtimezone;
    for (int round = 0; round < 24; ++round) {
        for (const Session &s : sessions) {
            text += "BEGIN:VEVENT\r\nUID:" + std::to_string(round) + std::string(s.uid) +
                    "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;TZID=\"" + tzid + "\":" + date(round, s.day) + "T" +
                    std::string(s.time) + "\r\nSUMMARY:Round " + std::to_string(round + 1) + " Grand Prix - " +
                    std::string(s.words) + "\r\nEND:VEVENT\r\n";
        }
    }
    return text + "END:VCALENDAR\r\n";
}

// The zone of the system's database whose season takes longest to read:
// each read three times, the fastest of them kept.
std::string slowest_zone()
{
    const std::filesystem::path database = "/usr/share/zoneinfo";
    std::string slowest;
    auto worst = std::chrono::nanoseconds::zero();
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(database, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const std::string name = it->path().lexically_relative(database).string();
        if (it->is_directory() && (name == "posix" || name == "right")) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || name == "localtime")
            continue;
        const std::string bytes = season_in_zone(name);
        if (bytes.empty())
            continue;
        auto best = std::chrono::nanoseconds::max();
        for (int i = 0; i < 3; ++i) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(toriv::read_season_file(bytes));
            best = std::min(best, std::chrono::steady_clock::now() - start);
        }
        if (best > worst) {
            worst = best;
            slowest = name;
        }
    }
    return slowest;
}

void BM_SeasonFileSlowestZone(benchmark::State &state)
{
    static const std::string zone = slowest_zone();
    const std::string bytes = zone.empty() ? std::string() : season_in_zone(zone);
    const toriv::SeasonFile first = toriv::read_season_file(bytes);
    if (zone.empty() || !first.refused.empty() || first.grands_prix.size() != 24 || !first.skipped.empty()) {
        state.SkipWithError(("the season was not read whole in " + zone).c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(toriv::read_season_file(bytes));
    state.SetLabel(zone);
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_SeasonFileSlowestZone)->Unit(benchmark::kMillisecond);

// Writes five seasons, 2022 to 2026, in the two shapes by turns, for the
// start-up benchmark (bench/startup.sh --seasons).
int write_seasons(const fs::path &folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    for (int year = 2022; year <= 2026; ++year) {
        std::string text = year % 2 == 0 ? utc_season() : tzid_season();
        for (std::size_t at = text.find("2026"); at != std::string::npos; at = text.find("2026", at + 4))
            text.replace(at, 4, std::to_string(year));
        std::ofstream out(folder / (std::to_string(year) + ".ics"), std::ios::binary);
        if (!(out << text)) {
            std::fprintf(stderr, "season_file_bench: cannot write into %s\n", folder.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--write-seasons")
        return write_seasons(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
