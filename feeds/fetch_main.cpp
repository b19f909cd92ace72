// toriv-fetch: subscribes to season feeds and keeps their copies current,
// for the window, which starts it and never loads the network itself.
//
//   toriv-fetch [--deadline SECONDS] URL   subscribe, or fetch it now
//   toriv-fetch [--deadline SECONDS]       fetch every feed that is due
//
// Exit status 0 when every fetch was good (or none was due), 1 when one
// failed or was refused (one line on stderr each, and its reason in Japanese
// alone on stdout, for the window), 2 for a bad command line.
#include "feed_record_file.h"
#include "feed_refresh.h"

#include "seasons/season_library.h"

#include <QCoreApplication>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr char usage[] = "usage: toriv-fetch [--deadline SECONDS] [URL]\n"
                         "Subscribes to the season feed at URL (webcal://, webcals:// or https://), or fetches\n"
                         "every subscribed feed that is due. SECONDS bounds each exchange (default 30).\n";

int refuse_usage()
{
    std::fputs(usage, stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    std::chrono::milliseconds deadline{30'000};
    std::string url;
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
        if (arg.starts_with('-') || !url.empty())
            return refuse_usage();
        url = arg;
    }

    QCoreApplication app(argc, argv);
    const toriv::FeedPlaces places{toriv::feed_record_file(), toriv::user_season_folder()};
    const toriv::FetchStatus status =
        url.empty() ? toriv::refresh_due_feeds(places, deadline) : toriv::subscribe_feed(url, places, deadline);
    return status == toriv::FetchStatus::good ? 0 : 1;
}
