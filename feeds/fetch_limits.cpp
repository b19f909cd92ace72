/*
 * Bounds the process's own memory and processor time, and writes fixed last words when either
 * bound ends it. bound_this_process() runs once at start: it lowers RLIMIT_DATA, sends a refused
 * allocation and an uncaught bad_alloc to out_of_memory(), and catches SIGXCPU. Before each fetch,
 * set_last_words() fills fixed buffers that the handlers write with write(2) alone, and
 * allow_processor_time() moves the soft CPU bound.
 */
#include "fetch_limits.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <exception>
#include <new>

#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TORIV_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TORIV_SANITIZED 1
#endif
#endif

namespace toriv {

namespace {

// Written before each fetch, read only by the handlers below, which may
// run on any thread and in a signal handler: fixed buffers, write(2).
struct Words {
    // 1024 bytes of text, its newline, and one spare byte.
    char text[1026];
    std::size_t size = 0;
};
Words memory_stderr, memory_stdout, cpu_stderr, cpu_stdout;

void put(Words &words, std::string_view text)
{
    // A 2000-byte line keeps its first 1024 bytes and a newline: size 1025.
    const std::size_t size = std::min(text.size(), sizeof words.text - 2);
    std::memcpy(words.text, text.data(), size);
    words.text[size] = '\n';
    words.size = size + 1;
}

void write_all(int fd, const char *text, std::size_t size)
{
    // Stops at the first write that returns 0 or fails.
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n <= 0)
            return;
        text += n;
        size -= static_cast<std::size_t>(n);
    }
}

// With no stderr words set, the generic line goes first; _exit() ends at once, without the
// destructors and atexit handlers exit() would run.
[[noreturn]] void say(const Words &err, const Words &out, const char *alone)
{
    if (err.size == 0)
        write_all(STDERR_FILENO, alone, std::strlen(alone));
    write_all(STDERR_FILENO, err.text, err.size);
    write_all(STDOUT_FILENO, out.text, out.size);
    ::_exit(1);
}

[[noreturn]] void out_of_memory()
{
    say(memory_stderr, memory_stdout, "toriv-fetch: out of memory\n");
}

extern "C" void on_processor_time(int)
{
    say(cpu_stderr, cpu_stdout, "toriv-fetch: out of processor time\n");
}

} // namespace

void bound_this_process()
{
#ifndef TORIV_SANITIZED
    // 384 MiB is 402653184 bytes.
    const rlim_t bytes = static_cast<rlim_t>(data_bound_mib) << 20;
    rlimit data{};
    // Only lowers the bound: a hard bound already at or below it is left as it is.
    if (getrlimit(RLIMIT_DATA, &data) == 0 && (data.rlim_max == RLIM_INFINITY || data.rlim_max > bytes)) {
        data.rlim_cur = bytes;
        data.rlim_max = bytes;
        setrlimit(RLIMIT_DATA, &data);
    }
#endif
    // An allocation refused at the bound, in this program's code or thrown
    // through the network library's.
    std::set_new_handler([] { out_of_memory(); });
    // A bad_alloc that nothing caught ends with the memory words; any other end aborts.
    std::set_terminate([] {
        try {
            if (const std::exception_ptr thrown = std::current_exception())
                std::rethrow_exception(thrown);
        } catch (const std::bad_alloc &) {
            out_of_memory();
        } catch (...) { }
        std::abort();
    });
    struct sigaction action { };
    action.sa_handler = on_processor_time;
    sigemptyset(&action.sa_mask);
    // SIGXCPU arrives when the soft CPU bound set by allow_processor_time() is reached.
    sigaction(SIGXCPU, &action, nullptr);
}

std::chrono::seconds allow_processor_time(std::chrono::seconds cpu)
{
    rusage used{};
    rlimit limit{};
    if (getrusage(RUSAGE_SELF, &used) != 0 || getrlimit(RLIMIT_CPU, &limit) != 0)
        return cpu;
    // Seconds used, plus one for the part second tv_sec drops: 3.7 s used gives 4; with cpu of 90
    // s the soft bound becomes 94, or 59 under a hard bound of 60, and 55 s is returned.
    const auto spent = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 1);
    rlim_t wanted = spent + static_cast<rlim_t>(cpu.count());
    // Below a finite hard bound, where the kernel kills without a word.
    if (limit.rlim_max != RLIM_INFINITY)
        wanted = std::min(wanted, limit.rlim_max > 1 ? limit.rlim_max - 1 : limit.rlim_max);
    limit.rlim_cur = wanted;
    if (setrlimit(RLIMIT_CPU, &limit) != 0)
        return cpu;
    return std::chrono::seconds(wanted > spent ? static_cast<long long>(wanted - spent) : 0);
}

void set_last_words(const LastWords &words)
{
    // Copied into the fixed buffers, so the views need not outlive this call.
    put(memory_stderr, words.memory_stderr);
    put(memory_stdout, words.memory_stdout);
    put(cpu_stderr, words.cpu_stderr);
    put(cpu_stdout, words.cpu_stdout);
}

} // namespace toriv
