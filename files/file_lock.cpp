/*
 * lock_file opens or creates the lock file and refuses anything that is not regular. It then tries
 * a non-blocking flock, confirms that the path still names the locked file, and polls until the
 * wait runs out. A FileLock alone owns its descriptor; it can be moved but not copied, and its
 * destructor releases it.
 */
#include "file_lock.h"

#include "files/regular_file.h"

#include <cerrno>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toriv {

namespace {

// How often a waiting process asks again; flock(2) offers no timed wait.
constexpr std::chrono::milliseconds poll_interval{20};

std::error_code last_error()
{
    return {errno, std::generic_category()};
}

} // namespace

// The moved-from lock gets fd -1, so its destructor neither unlinks nor closes anything.
FileLock::FileLock(FileLock &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), error_(other.error_)
{ }

FileLock &FileLock::operator=(FileLock &&other) noexcept
{
    // A self-move is skipped, since release would otherwise drop the very lock being kept.
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        error_ = other.error_;
    }
    return *this;
}

FileLock::~FileLock()
{
    release();
}

void FileLock::release()
{
    if (fd_ < 0)
        return;
    // Removed while still held, so that no one takes this file once it has
    // left the path.
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

FileLock lock_file(const std::filesystem::path &path, std::chrono::milliseconds wait)
{
    FileLock lock;
    const auto give_up = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // O_NONBLOCK keeps a FIFO at the path from blocking the open; O_NOFOLLOW makes a symbolic
        // link there fail it.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0) {
            lock.error_ = last_error();
            return lock;
        }
        struct stat held { };
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            // When fstat failed, st_mode stays zero and errno gives the cause; a file that is not
            // regular gets not_regular_file_error.
            lock.error_ = S_ISREG(held.st_mode) || held.st_mode == 0 ? last_error() : not_regular_file_error();
            ::close(fd);
            return lock;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Still the file at the path: its last holder may have removed it
            // meanwhile.
            struct stat now { };
            if (::lstat(path.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino) {
                lock.fd_ = fd;
                lock.path_ = path;
                lock.error_ = {};
                return lock;
            }
            ::close(fd);
            // The previous holder unlinked this file after the open, so the retry opens or creates
            // the current one.
            continue;
        }
        const int why = errno;
        ::close(fd);
        if (why != EWOULDBLOCK && why != EINTR) {
            lock.error_ = {why, std::generic_category()};
            return lock;
        }
        // With a wait of 0, the first busy try ends here with device_or_resource_busy.
        if (std::chrono::steady_clock::now() >= give_up) {
            lock.error_ = std::make_error_code(std::errc::device_or_resource_busy);
            return lock;
        }
        std::this_thread::sleep_for(poll_interval);
    }
}

} // namespace toriv
