/*
 * Reads a bounded file in steps. It stats the path, refuses non-regular entries, opens the file
 * non-blocking and compares device and inode with the first look. It then reads until end of file
 * or one byte past max_bytes. not_regular_file_error gives one fixed error_code from a category of
 * its own.
 */
#include "regular_file.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toriv {

namespace {

std::error_code last_error()
{
    return {errno, std::generic_category()};
}

class FileErrors : public std::error_category {
public:
    const char *name() const noexcept override { return "toriv files"; }
    std::string message(int) const override { return "not a regular file"; }
};

} // namespace

std::error_code not_regular_file_error()
{
    // A function-local static, so every returned code refers to one category object and compares
    // equal.
    static const FileErrors category;
    return {1, category};
}

RegularFile read_regular_file(const std::filesystem::path &path, std::size_t max_bytes)
{
    using Outcome = RegularFile::Outcome;
    RegularFile result;
    struct stat at_path { };
    if (::stat(path.c_str(), &at_path) != 0) {
        result.error = last_error();
        // ENOTDIR, a path through a plain file, counts as missing just like ENOENT.
        result.outcome = errno == ENOENT || errno == ENOTDIR ? Outcome::missing : Outcome::failed;
        return result;
    }
    if (!S_ISREG(at_path.st_mode)) {
        result.outcome = Outcome::not_regular;
        return result;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        result.error = last_error();
        result.outcome = Outcome::failed;
        return result;
    }
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } close{fd};
    struct stat info { };
    if (::fstat(fd, &info) != 0) {
        result.error = last_error();
        result.outcome = Outcome::failed;
        return result;
    }
    if (!S_ISREG(info.st_mode) || info.st_dev != at_path.st_dev || info.st_ino != at_path.st_ino) {
        result.outcome = Outcome::not_regular; // replaced between the look and the open
        result.replaced = true;
        return result;
    }
    // One byte past the bound tells a file that holds more.
    const std::size_t expected = static_cast<std::size_t>(info.st_size);
    // Sized from st_size, capped, plus one: a 10-byte file with max 100 gets 11 bytes, whose last
    // is filled only if the file grew.
    std::string bytes(std::min(expected, max_bytes) + 1, '\0');
    std::size_t size = 0;
    for (;;) {
        if (size == bytes.size()) {
            if (size > max_bytes)
                break;
            // Doubles when the file outgrew st_size, never past max_bytes + 1: with max 100 and
            // st_size 10 the sizes go 11, 22, 44, 88, 101.
            bytes.resize(std::min(max_bytes + 1, bytes.size() * 2));
        }
        const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.error = last_error();
            result.outcome = Outcome::failed;
            return result;
        }
        if (n == 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    // whole is false exactly when the extra byte was read; the bytes are then cut back to
    // max_bytes.
    result.whole = size <= max_bytes;
    bytes.resize(std::min(size, max_bytes));
    result.bytes = std::move(bytes);
    result.outcome = Outcome::read;
    return result;
}

} // namespace toriv
