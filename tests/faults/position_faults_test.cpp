// ichi.txt under faults of the file system: odd things standing at its path,
// a user who may not read or write, a full disk, a kill in the middle of a
// write and two copies writing at once. Whatever happens, reading gives the
// stored place or none (the window then opens at its design-time place), a
// failed write says so and leaves the previous file exactly as it was, and
// the file on disk is always one whole place, never a mix or a cut.
//
// Symbolic links are followed, on reading and on writing alike (the write
// resolves the link and replaces its target through a temporary file in the
// target's folder): a user who keeps ichi.txt as a link into
// another folder keeps the link, and the file it points to holds the place.
// A dangling link gets its target created on the first close when the
// target's folder exists; otherwise the file goes to the configuration
// folder, and a write through the link fails and leaves it as it was.
#include "tests/lib/in_child.h"
#include "window/position_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace toriv {
namespace {

const PlaceTwips old_place{1500, 3000};
const PlaceTwips new_place{2010, 4515};
const std::string old_bytes = "1500\r\n3000\r\n";
const std::string new_bytes = "2010\r\n4515\r\n";

std::string read_bytes(const QString &path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const QString &path, const std::string &bytes)
{
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

std::set<QString> entries(const QString &dir)
{
    const QStringList list =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return {list.begin(), list.end()};
}

std::string describe(const std::optional<PlaceTwips> &p)
{
    if (!p)
        return "no place";
    std::ostringstream s;
    s << p->top << "/" << p->left;
    return s.str();
}

using toriv::test_support::in_child;

#define CHILD_CHECK(cond)                                                                                            \
    do {                                                                                                             \
        if (!(cond))                                                                                                 \
            report += std::string(" failed: ") + #cond;                                                              \
    } while (0)

// What stands at the path of ichi.txt.
TEST(PositionFaults, WhatStandsAtThePath)
{
    struct Case {
        const char *name;
        std::function<void(const QDir &)> arrange; // in the program's folder
        std::optional<PlaceTwips> read;
        bool written;
        const char *chosen; // "program" or "config"
        std::function<void(const QDir &)> check;
    };
    const Case cases[] = {
        {"a directory", [](const QDir &d) { d.mkpath("ichi.txt/inside"); }, std::nullopt, false, "config",
         [](const QDir &d) { EXPECT_TRUE(QFileInfo(d.filePath("ichi.txt/inside")).isDir()); }},
        {"a link to another file",
         [](const QDir &d) {
             d.mkpath("elsewhere");
             write_bytes(d.filePath("elsewhere/place.txt"), old_bytes);
             QFile::link("elsewhere/place.txt", d.filePath("ichi.txt"));
         },
         old_place, true, "program",
         [](const QDir &d) {
             EXPECT_EQ(QFileInfo(d.filePath("ichi.txt")).symLinkTarget(), d.filePath("elsewhere/place.txt"));
             EXPECT_EQ(read_bytes(d.filePath("elsewhere/place.txt")), new_bytes);
             EXPECT_EQ(entries(d.filePath("elsewhere")), std::set<QString>{"place.txt"});
         }},
        {"a dangling link", [](const QDir &d) { QFile::link("gone.txt", d.filePath("ichi.txt")); }, std::nullopt,
         true, "program",
         [](const QDir &d) {
             EXPECT_TRUE(QFileInfo(d.filePath("ichi.txt")).isSymLink());
             EXPECT_EQ(read_bytes(d.filePath("gone.txt")), new_bytes);
         }},
        {"a dangling link into a missing folder",
         [](const QDir &d) { QFile::link("no/such/folder.txt", d.filePath("ichi.txt")); }, std::nullopt, false,
         "config",
         [](const QDir &d) {
             EXPECT_TRUE(QFileInfo(d.filePath("ichi.txt")).isSymLink());
             EXPECT_FALSE(QFileInfo::exists(d.filePath("no")));
         }},
        {"a link to a directory",
         [](const QDir &d) {
             d.mkpath("folder");
             QFile::link("folder", d.filePath("ichi.txt"));
         },
         std::nullopt, false, "config",
         [](const QDir &d) {
             EXPECT_TRUE(QFileInfo(d.filePath("ichi.txt")).isSymLink());
             EXPECT_TRUE(entries(d.filePath("folder")).empty());
         }},
        // A link to what is not a regular file is never followed by a write:
        // a device or a named pipe would be replaced by a plain file.
        {"a link to a named pipe",
         [](const QDir &d) {
             mkfifo(QFile::encodeName(d.filePath("pipe")).constData(), 0644);
             QFile::link("pipe", d.filePath("ichi.txt"));
         },
         std::nullopt, false, "config",
         [](const QDir &d) {
             EXPECT_TRUE(QFileInfo(d.filePath("ichi.txt")).isSymLink());
             struct stat pipe { };
             EXPECT_EQ(lstat(QFile::encodeName(d.filePath("pipe")).constData(), &pipe), 0);
             EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
         }},
        {"a link through a link to a socket",
         [](const QDir &d) {
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const QByteArray name = QFile::encodeName(d.filePath("socket"));
             std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
             bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
             close(fd);
             QFile::link("socket", d.filePath("between"));
             QFile::link("between", d.filePath("ichi.txt"));
         },
         std::nullopt, false, "config",
         [](const QDir &d) {
             EXPECT_TRUE(QFileInfo(d.filePath("ichi.txt")).isSymLink());
             struct stat socket { };
             EXPECT_EQ(lstat(QFile::encodeName(d.filePath("socket")).constData(), &socket), 0);
             EXPECT_TRUE(S_ISSOCK(socket.st_mode));
         }},
        // The next two are replaced by a plain file if ever written.
        {"a link to itself", [](const QDir &d) { QFile::link("ichi.txt", d.filePath("ichi.txt")); }, std::nullopt,
         true, "program", [](const QDir &d) { EXPECT_EQ(read_bytes(d.filePath("ichi.txt")), new_bytes); }},
        {"a named pipe", [](const QDir &d) { mkfifo(QFile::encodeName(d.filePath("ichi.txt")).constData(), 0644); },
         std::nullopt, true, "config",
         [](const QDir &d) { EXPECT_EQ(read_bytes(d.filePath("ichi.txt")), new_bytes); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        const QDir program(tmp.filePath("program"));
        program.mkpath(".");
        c.arrange(program);
        const QString path = program.filePath("ichi.txt");
        const QString config = tmp.filePath("config");
        EXPECT_EQ(choose_position_file(program.path(), config),
                  QDir(std::string_view(c.chosen) == "program" ? program.path() : config).filePath("ichi.txt"));
        EXPECT_EQ(describe(read_position_file(path)), describe(c.read));
        EXPECT_EQ(write_position_file(path, new_place), c.written);
        c.check(program);
    }
}

// A path whose parent is a file: nothing can be created there, even by root.
TEST(PositionFaults, ParentIsAFile)
{
    QTemporaryDir tmp;
    const QString parent = tmp.filePath("program");
    write_bytes(parent, old_bytes);
    const QString path = parent + "/ichi.txt";
    EXPECT_FALSE(read_position_file(path));
    EXPECT_FALSE(write_position_file(path, new_place));
    EXPECT_EQ(read_bytes(parent), old_bytes);
    EXPECT_EQ(choose_position_file(parent, tmp.filePath("config")), tmp.filePath("config/ichi.txt"));
}

// Permissions hold for anyone but root, so as root the checks run in a child
// that has given up root for the user nobody.
TEST(PositionFaults, UnreadableAndUnwritableForAnotherUser)
{
    QTemporaryDir tmp;
    const QDir top(tmp.path());
    chmod(QFile::encodeName(top.path()).constData(), 0755);
    // A system-wide install: a folder and a readable file the user cannot
    // write (they belong to root; for a test run by another user, the folder
    // is read-only).
    top.mkpath("installed");
    write_bytes(top.filePath("installed/ichi.txt"), old_bytes);
    chmod(QFile::encodeName(top.filePath("installed/ichi.txt")).constData(), 0644);
    chmod(QFile::encodeName(top.filePath("installed")).constData(), 0555);
    // A file nobody but its owner may read.
    top.mkpath("private");
    write_bytes(top.filePath("private/ichi.txt"), old_bytes);
    chmod(QFile::encodeName(top.filePath("private/ichi.txt")).constData(), 0000);
    // The user's own configuration folder.
    top.mkpath("config");
    const bool drop_root = geteuid() == 0;
    if (drop_root)
        chown(QFile::encodeName(top.filePath("config")).constData(), 65534, 65534);

    const std::string report = in_child([&] {
        std::string report;
        if (drop_root && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            return std::string("cannot become nobody: ") + std::strerror(errno);
        if (access(QFile::encodeName(top.path()).constData(), X_OK) != 0)
            return std::string("the temporary folder is out of reach for nobody");
        CHILD_CHECK(!read_position_file(top.filePath("private/ichi.txt")));
        CHILD_CHECK(read_position_file(top.filePath("installed/ichi.txt")) == old_place);
        CHILD_CHECK(!write_position_file(top.filePath("installed/ichi.txt"), new_place));
        CHILD_CHECK(choose_position_file(top.filePath("installed"), top.filePath("config")) ==
                    top.filePath("config/ichi.txt"));
        CHILD_CHECK(choose_position_file(top.filePath("private"), top.filePath("config")) ==
                    top.filePath("config/ichi.txt"));
        CHILD_CHECK(write_position_file(top.filePath("config/toriv/ichi.txt"), new_place));
        return report;
    });
    EXPECT_EQ(report, "");
    chmod(QFile::encodeName(top.filePath("installed")).constData(), 0755); // for the clean-up
    EXPECT_EQ(read_bytes(top.filePath("installed/ichi.txt")), old_bytes);
    EXPECT_EQ(entries(top.filePath("installed")), std::set<QString>{"ichi.txt"});
    EXPECT_EQ(read_bytes(top.filePath("config/toriv/ichi.txt")), new_bytes);
}

// A write that cannot be completed fails, and the previous file survives
// byte for byte with nothing left beside it.
void check_failed_write_keeps_old_file(const QString &dir, const std::function<std::string()> &fill_disk)
{
    const QString path = QDir(dir).filePath("ichi.txt");
    const std::string report = in_child([&] {
        std::string report = fill_disk();
        if (!report.empty())
            return report;
        CHILD_CHECK(!write_position_file(path, new_place));
        return report;
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(read_bytes(path), old_bytes);
    EXPECT_EQ(read_position_file(path), old_place);
}

// A real full disk: a small tmpfs, filled up, in a mount namespace of the
// child's own. Skipped where mounting is not permitted; the file size limit
// below stands in for it everywhere.
TEST(PositionFaults, FullDisk)
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath("disk");
    QDir().mkpath(dir);
    // The whole test runs in one child: the mount lives only in its namespace.
    const std::string report = in_child([&] {
        std::string report;
        if (unshare(CLONE_NEWNS) != 0)
            return std::string("no mount: unshare(CLONE_NEWNS): ") + std::strerror(errno);
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, "size=64k") != 0)
            return std::string("no mount: mount: ") + std::strerror(errno);
        const QString path = QDir(dir).filePath("ichi.txt");
        CHILD_CHECK(write_position_file(path, old_place));
        const int fd = open(QFile::encodeName(QDir(dir).filePath("filler")).constData(), O_WRONLY | O_CREAT, 0644);
        char block[4096] = {};
        while (write(fd, block, sizeof block) > 0) { }
        while (write(fd, block, 1) > 0) { }
        CHILD_CHECK(errno == ENOSPC);
        close(fd);
        CHILD_CHECK(!write_position_file(path, new_place));
        CHILD_CHECK(read_bytes(path) == old_bytes);
        CHILD_CHECK((entries(dir) == std::set<QString>{"filler", "ichi.txt"}));
        return report;
    });
    if (report.starts_with("no mount: "))
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << report.substr(10)
                     << "); FileSizeLimit covers the failed write";
    EXPECT_EQ(report, "");
}

// The same failure through a file size limit (RLIMIT_FSIZE) of 5 bytes: the
// new text is cut after 5 bytes. SIGXFSZ is ignored, as a full disk sends no
// signal but fails the write.
TEST(PositionFaults, FileSizeLimit)
{
    QTemporaryDir tmp;
    write_bytes(tmp.filePath("ichi.txt"), old_bytes);
    check_failed_write_keeps_old_file(tmp.path(), [] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{5, 5};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0 ? std::string() : std::string("setrlimit failed");
    });
    EXPECT_EQ(entries(tmp.path()), std::set<QString>{"ichi.txt"});
}

// A child replaces the file again and again and is killed at a different
// moment each round: the file is always one whole place, the old or the new.
TEST(PositionFaults, KilledWhileWriting)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("ichi.txt");
    // The time of one replacement here, to place the kills within one.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i)
        write_position_file(path, old_place);
    const auto one_write = (std::chrono::steady_clock::now() - start) / 20;

    std::set<std::string> seen;
    constexpr int rounds = 60;
    for (int round = 0; round < rounds; ++round) {
        write_bytes(path, old_bytes);
        int done[2];
        ASSERT_EQ(pipe(done), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // One byte after every completed replacement: new, old, new, ...
            close(done[0]);
            for (;;) {
                write_position_file(path, new_place);
                if (write(done[1], "n", 1) != 1)
                    _exit(2);
                write_position_file(path, old_place);
                if (write(done[1], "o", 1) != 1)
                    _exit(2);
            }
        }
        close(done[1]);
        // The kill falls after 1 to 4 completed replacements, somewhere in
        // the next one, whatever the speed of the machine.
        char c;
        for (int n = 0; n < 1 + round % 4; ++n)
            ASSERT_EQ(read(done[0], &c, 1), 1);
        std::this_thread::sleep_for(one_write * (round % 5) / 4);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(done[0]);
        const std::string bytes = read_bytes(path);
        ASSERT_TRUE(bytes == old_bytes || bytes == new_bytes) << "round " << round << ": '" << bytes << "'";
        seen.insert(bytes);
        // A kill before the rename over ichi.txt leaves the temporary file
        // behind under a name of its own (removed at the next write);
        // nothing else may appear.
        for (const QString &name : entries(tmp.path())) {
            ASSERT_TRUE(name == "ichi.txt" || (name.startsWith(".ichi.txt.toriv-") && name.size() == 22))
                << "round " << round << ": " << name.toStdString();
        }
    }
    EXPECT_EQ(seen.size(), 2u) << "the kills never fell between the two places";
    RecordProperty("stray_temporary_files", static_cast<int>(entries(tmp.path()).size()) - 1);
}

// Two copies closing at once: both replace the file while a third process
// keeps reading it. Every read is one of the two places, whole, and so is the
// file at the end.
TEST(PositionFaults, TwoCopiesClosingAtOnce)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("ichi.txt");
    write_bytes(path, old_bytes);
    const PlaceTwips places[2] = {{3000, 1500}, {4500, 6000}};
    const std::string bytes_of[2] = {"3000\r\n1500\r\n", "4500\r\n6000\r\n"};

    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t copies[2];
    for (int i = 0; i < 2; ++i) {
        copies[i] = fork();
        ASSERT_GE(copies[i], 0);
        if (copies[i] == 0) {
            close(go[1]);
            char c;
            if (read(go[0], &c, 1) < 0) // both start on the same signal
                _exit(2);
            for (int n = 0; n < 300; ++n) {
                if (!write_position_file(path, places[i]))
                    _exit(1);
            }
            _exit(0);
        }
    }
    close(go[0]);
    close(go[1]); // end of file for both: go

    int reads = 0;
    int status[2] = {0, 0};
    bool done[2] = {false, false};
    while (!done[0] || !done[1]) {
        for (int i = 0; i < 2; ++i)
            done[i] = done[i] || waitpid(copies[i], &status[i], WNOHANG) == copies[i];
        const std::string bytes = read_bytes(path);
        ASSERT_TRUE(bytes == old_bytes || bytes == bytes_of[0] || bytes == bytes_of[1])
            << "read " << reads << ": '" << bytes << "'";
        ++reads;
    }
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(WIFEXITED(status[i]) && WEXITSTATUS(status[i]) == 0) << "copy " << i << " failed to write";
    const std::string last = read_bytes(path);
    EXPECT_TRUE(last == bytes_of[0] || last == bytes_of[1]) << last;
    EXPECT_EQ(entries(tmp.path()), std::set<QString>{"ichi.txt"});
}

} // namespace
} // namespace toriv
