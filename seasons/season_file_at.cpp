// A season file at a path: only a readable regular file is opened, and
// never waited for.
#include "seasons/season_file.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toriv {

SeasonBytes read_season_bytes_at(const std::filesystem::path &path)
{
    SeasonBytes refused;
    // Opening a device can act on it (a watchdog starts counting, a tape
    // rewinds), so only a regular file is opened.
    struct stat at_path { };
    if (::stat(path.c_str(), &at_path) != 0) {
        refused.refused = {Refusal::cannot_read, errno};
        return refused;
    }
    if (!S_ISREG(at_path.st_mode)) {
        refused.refused = {Refusal::not_regular_file};
        return refused;
    }
    // Non-blocking, so that a FIFO put at the path since does not wait for a
    // writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        refused.refused = {Refusal::cannot_read, errno};
        return refused;
    }
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } close{fd};
    struct stat info { };
    if (::fstat(fd, &info) != 0) {
        refused.refused = {Refusal::cannot_read, errno};
        return refused;
    }
    if (!S_ISREG(info.st_mode) || info.st_dev != at_path.st_dev || info.st_ino != at_path.st_ino) {
        refused.refused = {Refusal::replaced_while_opening};
        return refused;
    }
    if (info.st_size > static_cast<off_t>(max_season_file_bytes)) {
        refused.refused = {Refusal::over_size};
        return refused;
    }
    // One byte more than the file held tells a file that grew since fstat;
    // one that did is read on, to one byte past the limit.
    std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t size = 0;
    for (;;) {
        if (size == bytes.size()) {
            if (size > max_season_file_bytes)
                break;
            bytes.resize(max_season_file_bytes + 1);
        }
        const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            refused.refused = {Refusal::cannot_read, errno};
            return refused;
        }
        if (n == 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    bytes.resize(size);
    return {std::move(bytes), {}};
}

SeasonFile read_season_file_at(const std::filesystem::path &path)
{
    SeasonBytes read = read_season_bytes_at(path);
    if (!read.refused.empty())
        return {{}, read.refused, {}};
    return read_season_file(read.bytes);
}

} // namespace toriv
