// The bounds toriv-fetch sets on itself, so that a hostile host can end one
// run of it, with its reason said, and never take the user's memory or
// processor.
//
// The fetch runs in a process of its own for this: at start it bounds its
// data (heap and private mappings, RLIMIT_DATA) to data_bound_mib, which
// is far above what a fetch needs (the body kept is at most 1 MiB), and
// before each fetch it allows itself a bounded amount more of processor
// time (RLIMIT_CPU, soft; its hard bound as it was): twice the exchange's
// deadline and 30 s. Should either bound be reached, the process writes
// the last words given for the fetch in hand (its line on stderr and its
// reason's line on stdout, as for any failure) and ends with status 1.
// The exchange itself stops well before the data bound (memory_watch_mib
// in fetch.h), with the same reason.
//
// Builds with a sanitizer set no data bound: the sanitizer's own maps are
// data of a size no bound here allows.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

namespace toriv {

inline constexpr std::size_t data_bound_mib = 384;

// Sets the data bound and the handlers of its end and of SIGXCPU.
void bound_this_process();

// Allows the process cpu more processor time from now on, or what its hard
// bound leaves; returns what it allowed.
std::chrono::seconds allow_processor_time(std::chrono::seconds cpu);

// What to write when a bound ends the process while a fetch is in hand:
// for each bound, a line for stderr and one for stdout (without their
// newlines; cut at 1 KiB).
struct LastWords {
    std::string_view memory_stderr, memory_stdout, cpu_stderr, cpu_stdout;
};
void set_last_words(const LastWords &words);

} // namespace toriv
