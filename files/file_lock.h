// A lock between processes: a file locked with flock(2), which the system
// lets go of when its holder ends however it ends, so that a killed holder
// never leaves a lock behind.
//
// The lock file is made when missing (mode 0600) and removed again by its
// holder when it lets go; a process that then finds its lock on a file no
// longer at the path tries again. What stands at the path and is not a
// regular file (a FIFO, a link) is never opened as a lock: the lock fails.
//
// Example: FileLock lock = lock_file(folder / ".import.lock", 10s); if (!lock)
// another process kept it for ten seconds, or lock.error() says why it
// could not be made.
#pragma once

#include <chrono>
#include <filesystem>
#include <system_error>

namespace toriv {

class FileLock {
public:
    FileLock() = default;
    FileLock(FileLock &&other) noexcept;
    FileLock &operator=(FileLock &&other) noexcept;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    ~FileLock();

    explicit operator bool() const { return fd_ >= 0; }
    // Why it is not held: device_or_resource_busy when another process held
    // it all the time allowed, else what the system said.
    std::error_code error() const { return error_; }

private:
    friend FileLock lock_file(const std::filesystem::path &path, std::chrono::milliseconds wait);
    void release();

    int fd_ = -1;
    std::filesystem::path path_;
    std::error_code error_;
};

// Takes the lock at path, waiting up to wait for another holder to let go.
FileLock lock_file(const std::filesystem::path &path, std::chrono::milliseconds wait);

} // namespace toriv
