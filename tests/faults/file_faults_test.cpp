// Every kind of file the program writes in the user's folders (a feed's
// copy, the subscription record feeds.txt, an imported season, the season
// cache and ichi.txt) under faults of the file system: a full disk, a FIFO
// or a symbolic link standing at its path, the leftovers of a write that
// was killed. Whatever happens, the file is the old one or the new one,
// whole; a write that did not complete says so (the cache excepted, whose
// failure costs only time and is not told); nothing waits on a FIFO; a link
// is replaced, its target untouched; leftovers go at the next write.
#include "feeds/feed_copy.h"
#include "feeds/feed_lock.h"
#include "feeds/feed_record_file.h"
#include "feeds/feed_url.h"
#include "feeds/subscriptions.h"
#include "files/file_lock.h"
#include "files/whole_file.h"
#include "seasons/season_folder_store.h"
#include "seasons/season_library.h"
#include "seasons/season_store.h"
#include "tests/lib/in_child.h"
#include "window/position_store.h"
#include "window/season_import.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace toriv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using test_support::as_nobody;
using test_support::in_child;

const fs::path season_files = TORIV_SEASON_FILES;
const fs::path shipped = fs::path(TORIV_DATA_DIR) / "seasons";
constexpr year_month_day today = 2026y / June / 1d;

std::string read_bytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const fs::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every file and folder below root, by relative path.
std::set<std::string> entries(const fs::path &root)
{
    std::set<std::string> names;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        names.insert(fs::relative(it->path(), root).string());
    return names;
}

class Scratch {
public:
    Scratch() : root_(fs::temp_directory_path() / ("toriv-file-faults-" + std::to_string(::getpid())))
    {
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~Scratch() { fs::remove_all(root_); }
    const fs::path &path() const { return root_; }

private:
    fs::path root_;
};

#define CHILD_CHECK(cond)                                                                                            \
    do {                                                                                                             \
        if (!(cond))                                                                                                 \
            report += std::string(" failed: ") + #cond;                                                              \
    } while (0)

std::vector<Subscription> feeds(int count, const std::string &path)
{
    std::vector<Subscription> list;
    for (int i = 0; i < count; ++i) {
        Subscription feed;
        feed.url = "https://example.org/" + path + "/" + std::to_string(i) + ".ics";
        feed.copy = feed_copy_name(feed.url);
        list.push_back(feed);
    }
    return list;
}

// One kind of file the program writes: where it stands below the folder it
// is tested in, how its old version is made, and the write under test, with
// whether that write said it was done.
struct Kind {
    const char *name;
    fs::path file;
    std::function<bool(const fs::path &top)> write_old;
    std::function<bool(const fs::path &top)> write_new; // about 10 kB, but for ichi.txt
    bool tells_failure = true;
};

const std::string feed_copy = feed_copy_name("https://example.org/f1.ics");

std::vector<Kind> kinds(const fs::path &outside)
{
    const auto copy = [](const fs::path &top, char c, std::size_t size) {
        return store_feed_copy(std::string(size, c), top / "seasons", feed_copy).outcome != CopyStored::failed;
    };
    const auto record = [](const fs::path &top, int count) {
        const std::string long_path(120, 'p');
        return change_feed_record(top / "config/feeds.txt", [&](auto &all) { all = feeds(count, long_path); });
    };
    const auto import = [](const fs::path &top, const fs::path &file) {
        return import_season_files({&file, 1}, top / "seasons", today).problems.empty();
    };
    // The cache of a folder outside the disk under test, and of more files
    // in it the second time.
    const auto cache = [outside](const fs::path &top, std::initializer_list<const char *> years) {
        fs::create_directories(outside);
        for (const char *year : years)
            fs::copy_file(shipped / year, outside / year, fs::copy_options::overwrite_existing);
        SeasonLibrary({outside}, top / "cache/seasons.cache", {}).load();
        return true;
    };
    return {
        {"a feed's copy", fs::path("seasons") / feed_copy, [=](auto &top) { return copy(top, 'o', 3000); },
         [=](auto &top) { return copy(top, 'n', 10'000); }},
        {"the subscription record", "config/feeds.txt", [=](auto &top) { return record(top, 3); },
         [=](auto &top) { return record(top, 61); }},
        {"an imported season", "seasons/2026.ics",
         [=](auto &top) { return import(top, season_files / "utc_2026.ics"); },
         [=](auto &top) { return import(top, shipped / "2026.ics"); }},
        {"the season cache", "cache/seasons.cache", [=](auto &top) { return cache(top, {"2026.ics"}); },
         [=](auto &top) {
             return cache(top, {"2023.ics", "2024.ics", "2025.ics"});
         },
         false},
        {"ichi.txt", "ichi.txt",
         [](auto &top) {
             return write_position_file(QFile::decodeName((top / "ichi.txt").c_str()), {1500, 3000});
         },
         [](auto &top) {
             return write_position_file(QFile::decodeName((top / "ichi.txt").c_str()), {2010, 4515});
         }},
    };
}

// A mount namespace of the child's own, where a tmpfs can be mounted: as
// root directly, as anyone else through a user namespace. "no mount: …"
// where neither is allowed.
std::string private_tmpfs(const fs::path &at, const char *size)
{
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (uid != 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("no mount: unshare(CLONE_NEWUSER | CLONE_NEWNS): ") + std::strerror(errno);
        const auto put = [](const char *file, const std::string &text) {
            std::ofstream out(file);
            out << text;
            out.close();
            return static_cast<bool>(out);
        };
        if (!put("/proc/self/setgroups", "deny") || !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return "no mount: the user namespace's maps cannot be written";
    } else if (unshare(CLONE_NEWNS) != 0) {
        return std::string("no mount: unshare(CLONE_NEWNS): ") + std::strerror(errno);
    }
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", at.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) != 0)
        return std::string("no mount: mount: ") + std::strerror(errno);
    return {};
}

// Fills the file system of folder, leaving free_bytes (whole pages) free.
std::string fill(const fs::path &folder, std::size_t free_bytes)
{
    const fs::path reserve = folder / "reserve";
    if (free_bytes > 0)
        write_bytes(reserve, std::string(free_bytes, 'r'));
    const int fd = open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    char block[4096] = {};
    while (write(fd, block, sizeof block) > 0) { }
    while (write(fd, block, 1) > 0) { }
    const int error = errno;
    close(fd);
    if (error != ENOSPC)
        return std::string(" the disk did not fill: ") + std::strerror(error);
    fs::remove(reserve);
    return {};
}

// The old and the new season of the full disk's import are stored under
// one name.
TEST(FileFaults, TheImportsReplaceOneFile)
{
    EXPECT_EQ(stored_season_name(read_season_file_at(season_files / "utc_2026.ics")), "2026.ics");
    EXPECT_EQ(stored_season_name(read_season_file_at(shipped / "2026.ics")), "2026.ics");
}

// A full disk, and one with a page left, where the first 4 kB of a write
// fit and the rest fails (a short write, then ENOSPC): the write says it
// failed and the old file stays whole, with nothing left beside it. ichi.txt
// fits in the page.
TEST(FileFaults, FullDisk)
{
    struct Fill {
        const char *name;
        std::size_t free_bytes;
    };
    const Fill fills[] = {{"full", 0}, {"one page free", 4096}};
    Scratch scratch;
    const fs::path disk = scratch.path() / "disk";
    for (const Fill &level : fills) {
        for (const Kind &kind : kinds(scratch.path() / "outside")) {
            SCOPED_TRACE(std::string(kind.name) + ", " + level.name);
            fs::create_directories(disk);
            fs::remove_all(scratch.path() / "outside");
            const bool fits = kind.file == "ichi.txt" && level.free_bytes > 0;
            const std::string report = in_child([&] {
                std::string report = private_tmpfs(disk, "256k");
                if (!report.empty())
                    return report;
                fs::create_directories(disk / "seasons");
                fs::create_directories(disk / "config");
                fs::create_directories(disk / "cache");
                CHILD_CHECK(kind.write_old(disk));
                const std::string old_bytes = read_bytes(disk / kind.file);
                CHILD_CHECK(!old_bytes.empty());
                std::set<std::string> before = entries(disk);
                before.insert("filler");
                report += fill(disk, level.free_bytes);
                const bool done = kind.write_new(disk);
                if (kind.tells_failure)
                    CHILD_CHECK(done == fits);
                if (fits)
                    CHILD_CHECK(read_bytes(disk / kind.file) == "2010\r\n4515\r\n");
                else
                    CHILD_CHECK(read_bytes(disk / kind.file) == old_bytes);
                CHILD_CHECK(entries(disk) == before);
                return report;
            });
            if (report.starts_with("no mount: "))
                GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << report.substr(10)
                             << "): the full disk needs root or user namespaces";
            EXPECT_EQ(report, "");
        }
    }
}

// A FIFO where a file is read or locked: nothing waits for a writer that
// never comes (a hang ends the child at the alarm); a FIFO where a file is
// written is replaced by the file.
TEST(FileFaults, AFifoIsNeverWaitedFor)
{
    struct Case {
        const char *name;
        fs::path fifo; // below the scratch folder
        std::function<std::string(const fs::path &top)> act;
    };
    const auto record = [](const fs::path &top) { return top / "config/feeds.txt"; };
    const Case cases[] = {
        {"the record, read", "config/feeds.txt",
         [=](const fs::path &top) {
             std::string report;
             CHILD_CHECK(read_feed_record(record(top)).empty());
             CHILD_CHECK(list_subscriptions(record(top), top / "seasons") == "No subscriptions.\n");
             return report;
         }},
        {"the record, changed", "config/feeds.txt",
         [=](const fs::path &top) {
             std::string report;
             CHILD_CHECK(change_feed_record(record(top), [](auto &all) { all = feeds(1, "f"); }));
             CHILD_CHECK(fs::is_regular_file(record(top)));
             CHILD_CHECK(read_feed_record(record(top)).size() == 1);
             return report;
         }},
        {"the record's lock", "config/feeds.txt.lock",
         [=](const fs::path &top) {
             std::string report;
             CHILD_CHECK(!change_feed_record(record(top), [](auto &all) { all = feeds(1, "f"); }));
             CHILD_CHECK(!fs::exists(record(top)));
             return report;
         }},
        {"a feed's lock", fs::path("config") / (feed_copy + ".lock"),
         [=](const fs::path &top) {
             std::string report;
             const FileLock lock = lock_feed(record(top), feed_copy, std::chrono::minutes(1));
             CHILD_CHECK(!lock);
             CHILD_CHECK(lock.error().message() == "not a regular file");
             return report;
         }},
        {"a feed's copy", fs::path("seasons") / feed_copy,
         [](const fs::path &top) {
             std::string report;
             CHILD_CHECK(store_feed_copy("new", top / "seasons", feed_copy).outcome == CopyStored::written);
             CHILD_CHECK(read_bytes(top / "seasons" / feed_copy) == "new");
             return report;
         }},
        {"the season folder's lock", "seasons/.import.lock",
         [](const fs::path &top) {
             std::string report;
             const CopyResult stored = store_feed_copy("new", top / "seasons", feed_copy);
             CHILD_CHECK(stored.outcome == CopyStored::failed);
             CHILD_CHECK(stored.why == "the season folder's lock " + (top / "seasons/.import.lock").string() +
                                           " is not a regular file, so nothing can be stored there: remove it");
             // An import says the same, and in the window names the lock.
             const fs::path file = season_files / "utc_2026.ics";
             const SeasonImport import = import_season_files({&file, 1}, top / "seasons", today);
             CHILD_CHECK(import.problems.size() == 1 &&
                         import.problems[0].line.find(stored.why) != std::string::npos);
             CHILD_CHECK(import.problems.size() == 1 && import.problems[0].message.contains(QFile::decodeName(
                                                            (top / "seasons/.import.lock").c_str())));
             return report;
         }},
        {"the season cache", "cache/seasons.cache",
         [](const fs::path &top) {
             std::string report;
             fs::copy_file(season_files / "utc_2026.ics", top / "seasons/2026.ics");
             CHILD_CHECK(!SeasonLibrary({top / "seasons"}, top / "cache/seasons.cache", {}).load().empty());
             CHILD_CHECK(fs::is_regular_file(top / "cache/seasons.cache"));
             return report;
         }},
        {"ichi.txt", "ichi.txt",
         [](const fs::path &top) {
             std::string report;
             CHILD_CHECK(!read_position_file(QFile::decodeName((top / "ichi.txt").c_str())));
             return report;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        for (const char *folder : {"config", "seasons", "cache"})
            fs::create_directories(scratch.path() / folder);
        ASSERT_EQ(mkfifo((scratch.path() / c.fifo).c_str(), 0600), 0);
        EXPECT_EQ(in_child([&] {
                      alarm(20);
                      return c.act(scratch.path());
                  }),
                  "");
    }
}

// A symbolic link where a file is written is replaced by the file: the
// file it named, elsewhere, keeps its bytes and its mode.
TEST(FileFaults, ALinkIsReplacedNeverWrittenThrough)
{
    struct Case {
        const char *name;
        fs::path link; // below the scratch folder
        std::function<bool(const fs::path &top)> write;
        fs::perms mode; // of the file written
    };
    const fs::perms usual = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    const Case cases[] = {
        {"the record", "config/feeds.txt",
         [](const fs::path &top) {
             return change_feed_record(top / "config/feeds.txt", [](auto &all) { all = feeds(1, "f"); });
         },
         fs::perms::owner_read | fs::perms::owner_write},
        {"a feed's copy", fs::path("seasons") / feed_copy,
         [](const fs::path &top) {
             return store_feed_copy("new", top / "seasons", feed_copy).outcome == CopyStored::written;
         },
         usual},
        {"an imported season", "seasons/2026.ics",
         [](const fs::path &top) {
             const fs::path file = season_files / "utc_2026.ics";
             return import_season_files({&file, 1}, top / "seasons", today).problems.empty();
         },
         usual},
        {"the season cache", "cache/seasons.cache",
         [](const fs::path &top) {
             fs::copy_file(season_files / "utc_2026.ics", top / "seasons/2026.ics");
             return !SeasonLibrary({top / "seasons"}, top / "cache/seasons.cache", {}).load().empty();
         },
         usual},
    };
    const mode_t saved_umask = umask(027);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        for (const char *folder : {"config", "seasons", "cache", "mine"})
            fs::create_directories(scratch.path() / folder);
        const fs::path mine = scratch.path() / "mine/precious.txt";
        write_bytes(mine, "the user's own");
        fs::permissions(mine, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
        fs::create_symlink(mine, scratch.path() / c.link);
        EXPECT_TRUE(c.write(scratch.path()));
        const fs::path written = scratch.path() / c.link;
        EXPECT_FALSE(fs::is_symlink(written));
        EXPECT_TRUE(fs::is_regular_file(written));
        EXPECT_EQ(fs::status(written).permissions() & fs::perms::all, c.mode);
        EXPECT_EQ(read_bytes(mine), "the user's own");
        EXPECT_EQ(fs::status(mine).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    }
    umask(saved_umask);
}

// A record that cannot be read (its mode 000) may hold every feed: a
// change is refused with the system's reason, and the record stays as it
// was, never replaced by the change made to none.
TEST(FileFaults, AnUnreadableRecordIsNeverReplaced)
{
    Scratch scratch;
    const fs::path config = scratch.path() / "config";
    fs::create_directories(config);
    fs::permissions(scratch.path(), fs::perms::all);
    fs::permissions(config, fs::perms::all);
    const fs::path record = config / "feeds.txt";
    ASSERT_TRUE(change_feed_record(record, [](auto &all) { all = feeds(2, "mine"); }));
    const std::string before = read_bytes(record);
    fs::permissions(record, fs::perms::none);
    EXPECT_EQ(as_nobody([&] {
                  std::string report;
                  std::error_code why;
                  CHILD_CHECK(!change_feed_record(
                      record, [](auto &all) { all.push_back(feeds(3, "third").back()); }, &why));
                  CHILD_CHECK(why == std::errc::permission_denied);
                  std::error_code unreadable;
                  CHILD_CHECK(read_feed_record(record, &unreadable).empty());
                  CHILD_CHECK(unreadable == std::errc::permission_denied);
                  return report;
              }),
              "");
    fs::permissions(record, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read_bytes(record), before);
    EXPECT_EQ(read_feed_record(record).size(), 2u);
}

// A file held as a write under way holds its temporary file: locked, in a
// child process, until the returned pipe end is closed.
struct Holder {
    pid_t pid = -1;
    int release = -1;
};

Holder hold(const fs::path &path)
{
    write_bytes(path, "a write under way");
    int go[2], done[2];
    if (pipe(go) != 0 || pipe(done) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(go[0]);
        close(done[1]);
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(go[1], "l", 1) != 1)
            _exit(1);
        char c;
        while (read(done[0], &c, 1) > 0) { }
        _exit(0);
    }
    close(go[1]);
    close(done[0]);
    char c;
    if (read(go[0], &c, 1) != 1)
        return {};
    close(go[0]);
    return {pid, done[1]};
}

// What a write killed before its rename leaves ("<name>.XXXXXX") goes at
// the next write of that file, or for the season folder at the next store
// and at the window's start; a write under way keeps its file, and files
// that are no leftovers of the program's stay.
TEST(FileFaults, LeftoversOfAKilledWriteGoAtTheNextRun)
{
    Scratch scratch;
    const fs::path top = scratch.path();
    for (const char *folder : {"config", "seasons", "cache"})
        fs::create_directories(top / folder);
    // Names a user may give: never taken for leftovers.
    const std::set<std::string> kept = {"seasons/notes.txt.Ab3dE9", "seasons/2026.ics.backup",
                                        "seasons/2026.ics.tmp",     "seasons/.notes.txt.toriv-Ab3dE9",
                                        "config/feeds.txt.backup",  "ichi.txt.backup"};
    for (const std::string &name : kept)
        write_bytes(top / name, "not the program's");
    // A copy of a feed, as it was once left, and what the writes leave now.
    for (const char *name :
         {"seasons/feed-0123456789abcdef.ics.x9Y8z7", "seasons/.2026.ics.toriv-Ab3dE9",
          "config/.feeds.txt.toriv-Qq1Ww2", "cache/.seasons.cache.toriv-Zz0Yy1", ".ichi.txt.toriv-Mm2Nn3"})
        write_bytes(top / name, "cut sh");
    Holder busy = hold(top / "seasons/.2025.ics.toriv-Busy00");
    ASSERT_GT(busy.pid, 0);

    clean_season_folder(top / "seasons"); // the window's start
    EXPECT_FALSE(fs::exists(top / "seasons/.2026.ics.toriv-Ab3dE9"));
    EXPECT_FALSE(fs::exists(top / "seasons/feed-0123456789abcdef.ics.x9Y8z7"));
    EXPECT_TRUE(fs::exists(top / "seasons/.2025.ics.toriv-Busy00"));

    EXPECT_TRUE(change_feed_record(top / "config/feeds.txt", [](auto &all) { all = feeds(1, "f"); }));
    fs::copy_file(season_files / "utc_2026.ics", top / "seasons/2026.ics");
    EXPECT_FALSE(SeasonLibrary({top / "seasons"}, top / "cache/seasons.cache", {}).load().empty());
    EXPECT_TRUE(write_position_file(QFile::decodeName((top / "ichi.txt").c_str()), {1500, 3000}));
    std::set<std::string> expected = kept;
    for (const char *name : {"config", "seasons", "cache", "config/feeds.txt", "seasons/2026.ics",
                             "cache/seasons.cache", "ichi.txt", "seasons/.2025.ics.toriv-Busy00"})
        expected.insert(name);
    EXPECT_EQ(entries(top), expected);

    // Once the write under way has ended without its rename, the next store
    // takes its file away too.
    close(busy.release);
    waitpid(busy.pid, nullptr, 0);
    EXPECT_EQ(store_feed_copy("bytes", top / "seasons", feed_copy).outcome, CopyStored::written);
    expected.erase("seasons/.2025.ics.toriv-Busy00");
    expected.insert("seasons/" + feed_copy);
    EXPECT_EQ(entries(top), expected);
}

// Stores killed at every moment of their write: the copy is always one
// whole version, and what the kills left goes with the next store.
TEST(FileFaults, KilledStoresLeaveOneWholeCopy)
{
    Scratch scratch;
    const fs::path folder = scratch.path() / "seasons";
    const std::string versions[2] = {std::string(200'000, 'a'), std::string(100'000, 'b')};
    ASSERT_EQ(store_feed_copy(versions[0], folder, feed_copy).outcome, CopyStored::written);
    for (int round = 0; round < 20; ++round) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0;; ++i)
                store_feed_copy(versions[i % 2], folder, feed_copy);
        }
        std::this_thread::sleep_for(microseconds(500 + 700 * round));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        const std::string bytes = read_bytes(folder / feed_copy);
        ASSERT_TRUE(bytes == versions[0] || bytes == versions[1]) << "round " << round << ": " << bytes.size();
    }
    RecordProperty("left_by_the_kills", static_cast<int>(entries(folder).size()) - 1);
    EXPECT_NE(store_feed_copy("last", folder, feed_copy).outcome, CopyStored::failed);
    EXPECT_EQ(entries(folder), std::set<std::string>{feed_copy});
}

// A season file of the 2031 Grands Prix named, a race each, a week apart.
std::string season_2031(std::span<const char *const> names)
{
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//toriv tests//EN\r\n";
    sys_days day = sys_days{2031y / March / 2d};
    for (const char *name : names) {
        const year_month_day ymd{day};
        char date[32];
        std::snprintf(date, sizeof date, "%04d%02u%02u", static_cast<int>(ymd.year()),
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
        text += std::string("BEGIN:VEVENT\r\nUID:") + date + "-race@toriv.test\r\nDTSTAMP:20310101T000000Z\r\n" +
                "DTSTART:" + date + "T130000Z\r\nDTEND:" + date + "T150000Z\r\nSUMMARY:F1: Grand Prix (" + name +
                ")\r\nEND:VEVENT\r\n";
        day += days{7};
    }
    return text + "END:VCALENDAR\r\n";
}

// Two imports at the same moment, a whole season and a file of six of its
// races, which would replace each other's "2031.ics": whichever stores
// last, the whole season stays in the folder, and neither says anything
// failed.
TEST(FileFaults, TwoImportsAtOnceKeepTheWholeSeason)
{
    static constexpr const char *names[] = {
        "Australian Grand Prix",    "Chinese Grand Prix",   "Japanese Grand Prix",       "Bahrain Grand Prix",
        "Saudi Arabian Grand Prix", "Miami Grand Prix",     "Emilia Romagna Grand Prix", "Monaco Grand Prix",
        "Spanish Grand Prix",       "Canadian Grand Prix",  "Austrian Grand Prix",       "British Grand Prix",
        "Belgian Grand Prix",       "Hungarian Grand Prix", "Dutch Grand Prix",          "Italian Grand Prix",
        "Azerbaijan Grand Prix",    "Singapore Grand Prix", "United States Grand Prix",  "Mexico City Grand Prix",
        "Sao Paulo Grand Prix",     "Las Vegas Grand Prix", "Qatar Grand Prix",          "Abu Dhabi Grand Prix",
    };
    Scratch scratch;
    const fs::path whole = scratch.path() / "whole2031.ics", part = scratch.path() / "part2031.ics";
    const std::string whole_bytes = season_2031(names);
    write_bytes(whole, whole_bytes);
    write_bytes(part, season_2031(std::span(names).first(6)));
    ASSERT_EQ(stored_season_name(read_season_file_at(whole)), "2031.ics");
    ASSERT_EQ(stored_season_name(read_season_file_at(part)), "2031.ics");

    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const fs::path folder = scratch.path() / ("seasons-" + std::to_string(round));
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        pid_t importers[2];
        for (int i = 0; i < 2; ++i) {
            importers[i] = fork();
            ASSERT_GE(importers[i], 0);
            if (importers[i] == 0) {
                close(go[1]);
                char c;
                while (read(go[0], &c, 1) > 0) { } // both start when the pipe closes
                const fs::path &file = (i + round) % 2 ? whole : part;
                _exit(import_season_files({&file, 1}, folder, today).problems.empty() ? 0 : 1);
            }
        }
        close(go[0]);
        close(go[1]);
        for (const pid_t importer : importers) {
            int status = 0;
            waitpid(importer, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        bool kept = false;
        for (const std::string &name : entries(folder))
            kept = kept || read_bytes(folder / name) == whole_bytes;
        ASSERT_TRUE(kept) << "the folder holds only the six races";
    }
}

// The lock between processes: another process waits while it is held, and
// takes it at once when its holder is killed; the lock file goes with the
// last holder.
TEST(FileFaults, ALockGoesWithItsHolder)
{
    Scratch scratch;
    const fs::path path = scratch.path() / ".import.lock";
    int locked[2];
    ASSERT_EQ(pipe(locked), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const FileLock lock = lock_file(path, seconds(5));
        if (!lock || write(locked[1], "l", 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(locked[0], &c, 1), 1);
    const FileLock waited = lock_file(path, milliseconds(100));
    EXPECT_FALSE(waited);
    EXPECT_EQ(waited.error(), std::errc::device_or_resource_busy);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    {
        const FileLock lock = lock_file(path, milliseconds(0));
        EXPECT_TRUE(lock) << lock.error().message();
    }
    EXPECT_FALSE(fs::exists(path));
    close(locked[0]);
    close(locked[1]);
}

} // namespace
} // namespace toriv
