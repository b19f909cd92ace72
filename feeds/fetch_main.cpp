// toriv-fetch: subscribes to season feeds and keeps their copies current,
// for the window, which starts it and never loads the network itself.
//
//   toriv-fetch [--deadline SECONDS] URL   subscribe, or fetch it now
//   toriv-fetch [--deadline SECONDS] -     the same, URL read from stdin
//   toriv-fetch [--deadline SECONDS]       fetch every feed that is due
//
// An address on the command line is seen by every user of the computer
// while the fetch lasts: the window hands its addresses, which may carry a
// key, over stdin.
//
// Exit status 0 when every fetch was good (or none was due), 1 when one
// failed or was refused (one line on stderr each, and its reason's line
// on stdout for the window: feed_reason_line()), 2 for a bad command line.
#include "feed_driver.h"
#include "feed_record_file.h"
#include "fetch_limits.h"
#include "refresh_timing.h"

#include "seasons/season_library.h"
#include "seasons/utf8_locale.h"

#include <QCoreApplication>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>

namespace {

constexpr char usage[] = "usage: toriv-fetch [--deadline SECONDS] [URL | -]\n"
                         "Subscribes to the season feed at URL (webcal://, webcals:// or https://), or fetches\n"
                         "every subscribed feed that is due. With -, the URL is the first line of standard\n"
                         "input. SECONDS bounds each exchange (default 30).\n";

// The first line of stdin, at most 8 KiB; false when there is none.
bool read_url(std::string &url)
{
    char line[8192 + 2];
    if (!std::fgets(line, sizeof line, stdin))
        return false;
    url = line;
    if (url.ends_with('\n'))
        url.pop_back();
    else if (url.size() == sizeof line - 1)
        return false;
    return !url.empty();
}

int refuse_usage()
{
    std::fputs(usage, stderr);
    return 2;
}

// Qt's network thread ends a moment after the manager that made it is gone:
// its last steps, OpenSSL's clean-up of what the thread held among them, run
// after Qt has let go of it. Ending meanwhile, the program would run
// OpenSSL's clean-up at exit beside them, and free the same memory twice
// (seen as an abort at the end of a failed fetch); so it waits for the
// thread to be gone, a second at most.
void wait_for_network_thread()
{
    namespace fs = std::filesystem;
    for (int look = 0; look < 100; ++look) {
        std::error_code error;
        fs::directory_iterator task("/proc/self/task", error);
        bool running = false;
        for (; !error && task != fs::directory_iterator(); task.increment(error)) {
            std::FILE *comm = std::fopen((task->path() / "comm").c_str(), "re");
            if (!comm)
                continue;
            char name[32] = {};
            const bool read = std::fgets(name, sizeof name, comm) != nullptr;
            std::fclose(comm);
            // Qt names it "QNetworkAccessManager thread"; the system keeps 15 bytes.
            if (read && std::string_view(name).starts_with("QNetworkAccessM")) {
                running = true;
                break;
            }
        }
        if (error || !running)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    toriv::choose_utf8_locale();
    std::chrono::milliseconds deadline{30'000};
    std::string url;
    bool from_stdin = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (arg == "--deadline" && i + 1 < argc) {
            const std::string_view value = argv[++i];
            double seconds = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
            if (error != std::errc() || end != value.data() + value.size() || !(seconds > 0) || seconds > 3600)
                return refuse_usage();
            deadline = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
            continue;
        }
        if ((arg.starts_with('-') && arg != "-") || !url.empty() || from_stdin)
            return refuse_usage();
        if (arg == "-")
            from_stdin = true;
        else
            url = arg;
    }
    if (from_stdin && !read_url(url))
        return refuse_usage();

    toriv::bound_this_process();
    QCoreApplication app(argc, argv);
    const toriv::FeedPlaces places{toriv::feed_record_file(), toriv::user_season_folder()};
    const toriv::Clock now = toriv::system_now;
    const toriv::FetchStatus status = url.empty() ? toriv::refresh_due_feeds(places, deadline, now)
                                                  : toriv::subscribe_feed(url, places, deadline, now);
    wait_for_network_thread();
    return status == toriv::FetchStatus::good ? 0 : 1;
}
