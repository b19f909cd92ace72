// startup_bench: whole-process start-up and peak memory of X programs,
// measured from outside them.
//
//   startup_bench [--rounds N] [--warmup W] PROGRAM_A PROGRAM_B
//
// Needs a running X server with the DAMAGE extension and no window manager
// (bench/startup.sh starts an Xvfb for it). For each run the bench watches
// the root window (SubstructureNotifyMask), takes the monotonic clock, forks
// and execs the program, and records
//   map   - the first MapNotify of a top-level window of the program,
//   paint - the first DAMAGE report on that window after its map: the first
//           frame the program drew into it,
//   peak  - the program's VmHWM (peak resident set) from /proc just after
//           that first frame,
//   cpu   - the CPU time all its threads had used by then (schedstat): the
//           part of the start-up that is the program's own work rather than
//           waiting for the X server or anything else,
// then kills the program (SIGKILL: it writes nothing on the way out). Rounds
// alternate the order, A B then B A, after W warm-up rounds that are not
// counted; the table gives the median, minimum and maximum of each figure,
// and the ratio of A's medians to B's.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

double now_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Sample {
    double map_ms;
    double paint_ms;
    double peak_mb;
    double cpu_ms;
};

std::optional<double> peak_rss_mb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0; // kB
    }
    return std::nullopt;
}

// On-CPU time of all the threads of a process, from /proc/PID/task/*/schedstat.
std::optional<double> cpu_ms(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *dir = opendir(tasks.c_str());
    if (!dir)
        return std::nullopt;
    double ns = 0;
    while (const dirent *e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream in(tasks + "/" + e->d_name + "/schedstat");
        double on_cpu = 0;
        if (in >> on_cpu)
            ns += on_cpu;
    }
    closedir(dir);
    return ns / 1e6;
}

int ignore_x_errors(Display *, XErrorEvent *)
{
    return 0; // a window of a killed program may be gone before we ask about it
}

class Watcher {
public:
    Watcher()
    {
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) {
            std::fprintf(stderr, "startup_bench: cannot open the display '%s'\n", std::getenv("DISPLAY"));
            std::exit(2);
        }
        int error_base = 0;
        if (!XDamageQueryExtension(dpy_, &damage_event_, &error_base)) {
            std::fprintf(stderr, "startup_bench: the X server has no DAMAGE extension\n");
            std::exit(2);
        }
        XSetErrorHandler(ignore_x_errors);
        XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
        XSync(dpy_, False);
    }

    std::optional<Sample> run(const char *program)
    {
        XSync(dpy_, True); // nothing left over from the previous run
        const double start = now_ms();
        const pid_t pid = fork();
        if (pid < 0)
            return std::nullopt;
        if (pid == 0) {
            execl(program, program, static_cast<char *>(nullptr));
            _exit(127);
        }
        Window mapped = 0;
        Sample s{};
        bool painted = false;
        while (!painted) {
            if (!XPending(dpy_)) {
                pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
                if (poll(&p, 1, 20000) <= 0)
                    break; // no window within 20 s
                continue;
            }
            XEvent ev;
            XNextEvent(dpy_, &ev);
            if (ev.type == CreateNotify) {
                // Watch every new top-level window before it can be drawn.
                XDamageCreate(dpy_, ev.xcreatewindow.window, XDamageReportNonEmpty);
            } else if (ev.type == MapNotify && !mapped && !ev.xmap.override_redirect) {
                mapped = ev.xmap.window;
                s.map_ms = now_ms() - start;
            } else if (ev.type == damage_event_ + XDamageNotify) {
                const auto &d = reinterpret_cast<const XDamageNotifyEvent &>(ev);
                if (mapped && d.drawable == mapped) {
                    s.paint_ms = now_ms() - start;
                    painted = true;
                } else {
                    XDamageSubtract(dpy_, d.damage, None, None);
                }
            }
        }
        const auto peak = peak_rss_mb(pid);
        const auto cpu = cpu_ms(pid);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        if (!painted || !peak || !cpu)
            return std::nullopt;
        s.peak_mb = *peak;
        s.cpu_ms = *cpu;
        return s;
    }

private:
    Display *dpy_ = nullptr;
    int damage_event_ = 0;
};

struct Stats {
    double median, min, max;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

} // namespace

int main(int argc, char **argv)
{
    int rounds = 15, warmup = 3;
    std::vector<const char *> programs;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--warmup") && i + 1 < argc)
            warmup = std::atoi(argv[++i]);
        else
            programs.push_back(argv[i]);
    }
    if (programs.size() != 2 || rounds < 1 || warmup < 0) {
        std::fprintf(stderr, "usage: startup_bench [--rounds N] [--warmup W] PROGRAM_A PROGRAM_B\n");
        return 2;
    }

    Watcher watcher;
    std::vector<Sample> samples[2];
    for (int r = 0; r < warmup + rounds; ++r) {
        for (int k = 0; k < 2; ++k) {
            const int which = r % 2 ? 1 - k : k; // A B, then B A, ...
            const auto s = watcher.run(programs[static_cast<std::size_t>(which)]);
            if (!s) {
                std::fprintf(stderr, "startup_bench: %s showed no painted window\n", programs[which]);
                return 1;
            }
            if (r >= warmup)
                samples[which].push_back(*s);
        }
    }

    auto column = [&](int which, double Sample::*field) {
        std::vector<double> v;
        for (const Sample &s : samples[which])
            v.push_back(s.*field);
        return stats(v);
    };
    std::printf("%d rounds (A B, B A, ...) after %d warm-up rounds; median [min .. max]\n\n", rounds, warmup);
    std::printf("%-34s %-26s %-26s %-26s %-26s\n", "program", "first map (ms)", "first paint (ms)", "peak RSS (MB)",
                "CPU to first paint (ms)");
    for (int which = 0; which < 2; ++which) {
        std::printf("%-34s", programs[which]);
        for (double Sample::*field : {&Sample::map_ms, &Sample::paint_ms, &Sample::peak_mb, &Sample::cpu_ms}) {
            const Stats st = column(which, field);
            char cell[64];
            std::snprintf(cell, sizeof cell, "%.1f [%.1f .. %.1f]", st.median, st.min, st.max);
            std::printf(" %-26s", cell);
        }
        std::printf("\n");
    }
    std::printf("%-34s", "ratio A / B (medians)");
    for (double Sample::*field : {&Sample::map_ms, &Sample::paint_ms, &Sample::peak_mb, &Sample::cpu_ms}) {
        char cell[32];
        std::snprintf(cell, sizeof cell, "%.3f", column(0, field).median / column(1, field).median);
        std::printf(" %-26s", cell);
    }
    std::printf("\n");
    return 0;
}
