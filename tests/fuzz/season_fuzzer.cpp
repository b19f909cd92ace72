// libFuzzer target for the season file reader: whatever the bytes, reading
// them never crashes, leaks or takes long (run_fuzzer.sh gives each input a
// second), gives the same result twice, and gives either a reason for
// refusing and nothing else, or Grands Prix (listed and called off) whose
// names are UTF-8 text and whose sessions are days and instants of the years
// a season can have; and the seasons show the file over itself as they show
// it alone.
//
// What this reaches: Debian's libical is not built with coverage or
// sanitizers, so libFuzzer is guided only by this program's own code (the
// byte checks, the zone rule check, the summary and UID words, the date
// checks) and AddressSanitizer sees libical only through malloc and free
// (double and invalid frees, leaks), not its reads and writes. libical's
// own cost and recursion are bounded by the checks before it instead: the
// size, the number and length of logical lines, the nesting depth, UTF-8,
// and the zone rules it would expand; its own regression tests cover its
// parser.
#include "seasons/season_file.h"
#include "seasons/season_store.h"
#include "seasons/seasons.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::chrono;

void fail(const char *what)
{
    std::fprintf(stderr, "season_fuzzer: %s\n", what);
    std::abort();
}

bool valid_utf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (length == 0 || text.size() - i < static_cast<std::size_t>(length))
            return false;
        for (int k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

bool in_seasons(year y)
{
    return y >= year{1949} && y <= year{2100};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const toriv::SeasonFile file = toriv::read_season_file(bytes);

    if (toriv::read_season_file(bytes) != file)
        fail("the same bytes read differently the second time");
    if (file.refused.empty() == file.grands_prix.empty())
        fail("a file is either refused or has Grands Prix");
    if (!file.refused.empty() && !file.cancelled.empty())
        fail("a refused file that calls Grands Prix off");
    if (file.skipped.total() > file.skipped.events)
        fail("more events skipped than read");
    std::vector<toriv::FileGrandPrix> all = file.grands_prix;
    all.insert(all.end(), file.cancelled.begin(), file.cancelled.end());
    for (const toriv::FileGrandPrix &gp : all) {
        if (gp.name.empty() || !valid_utf8(gp.name))
            fail("a Grand Prix name that is empty or not UTF-8");
        if (gp.sessions.empty())
            fail("a Grand Prix without sessions");
        for (const toriv::FileSession &s : gp.sessions) {
            if (s.session == toriv::Session::none)
                fail("a session of no kind");
            const year_month_day day = s.start.zoned ? year_month_day{floor<days>(s.start.instant)} : s.start.civil;
            if (!day.ok() || !in_seasons(day.year()))
                fail("a session on an invalid day or outside the seasons");
        }
    }

    // A file speaks of all it lists: below itself it adds and removes
    // nothing.
    const toriv::SeasonFile twice[] = {file, file};
    if (toriv::Seasons::from_files(twice) != toriv::Seasons::from_files({&file, 1}))
        fail("a file over itself shows other than the file alone");

    // The name an import stores the file under is made of the file's years
    // and the names table's entries, never of its text: digits, lower-case
    // ASCII letters and "-" before ".ics", and short.
    const std::string stored = toriv::stored_season_name(file);
    if (stored.size() > 160 || (!stored.empty() && !stored.ends_with(".ics")) ||
        stored.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz-.") != std::string::npos ||
        stored.find("..") != std::string::npos)
        fail("a stored name that is not a plain file name");
    return 0;
}
