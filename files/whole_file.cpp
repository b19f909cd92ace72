#include "whole_file.h"

#include <cerrno>
#include <random>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace toriv {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view marker = ".toriv-";
constexpr std::size_t suffix_length = 6;
constexpr std::string_view suffix_letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::error_code last_error()
{
    return {errno, std::generic_category()};
}

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) { }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { close(); }
    int close()
    {
        const int result = fd >= 0 ? ::close(fd) : 0;
        fd = -1;
        return result;
    }
};

std::string temporary_name(std::string_view name)
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::string temporary = ".";
    temporary += name;
    temporary += marker;
    std::uniform_int_distribution<std::size_t> pick(0, suffix_letters.size() - 1);
    for (std::size_t i = 0; i < suffix_length; ++i)
        temporary += suffix_letters[pick(random)];
    return temporary;
}

bool same_file(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Writes all of bytes to fd, continuing after a short write.
std::error_code write_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return last_error();
        if (n == 0)
            return std::make_error_code(std::errc::io_error); // no progress: never loop forever
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

} // namespace

std::string_view leftover_of(std::string_view file_name)
{
    if (file_name.size() < 1 + 1 + marker.size() + suffix_length || file_name.front() != '.')
        return {};
    const std::string_view suffix = file_name.substr(file_name.size() - suffix_length);
    const std::string_view name = file_name.substr(1, file_name.size() - 1 - marker.size() - suffix_length);
    if (suffix.find_first_not_of(suffix_letters) != std::string_view::npos ||
        file_name.substr(1 + name.size(), marker.size()) != marker)
        return {};
    return name;
}

std::error_code write_whole_file(const fs::path &path, std::string_view bytes, FileMode mode)
{
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..")
        return std::make_error_code(std::errc::is_a_directory);
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0)
        return last_error();
    remove_leftovers(folder, [&](std::string_view file_name) { return leftover_of(file_name) == name; });

    const mode_t create_mode = mode == FileMode::owner_only ? 0600 : 0666;
    std::string temporary;
    Fd file;
    for (int attempt = 0;; ++attempt) {
        if (attempt == 100)
            return std::make_error_code(std::errc::file_exists);
        temporary = temporary_name(name);
        file.fd = ::openat(dir.fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                           create_mode);
        if (file.fd < 0) {
            if (errno == EEXIST)
                continue;
            return last_error();
        }
        // Held until the rename: a write killed before it leaves a file
        // that no one holds, which the next write removes.
        struct stat made { };
        struct stat named { };
        if (::flock(file.fd, LOCK_EX) != 0 || ::fstat(file.fd, &made) != 0) {
            const std::error_code error = last_error();
            ::unlinkat(dir.fd, temporary.c_str(), 0);
            return error;
        }
        // Another process removing leftovers may have taken the file in the
        // moment before the lock: then it is no longer at its name.
        if (::fstatat(dir.fd, temporary.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && same_file(made, named))
            break;
        file.close();
    }
    auto fail = [&](std::error_code error) {
        ::unlinkat(dir.fd, temporary.c_str(), 0);
        return error;
    };
    if (const std::error_code error = write_all(file.fd, bytes))
        return fail(error);
    if (::fsync(file.fd) != 0)
        return fail(last_error());
    // The close is checked too (a network file system reports there), while
    // a second descriptor keeps the lock until the rename.
    Fd held(::dup(file.fd));
    if (held.fd < 0 || file.close() != 0)
        return fail(last_error());
    if (::renameat(dir.fd, temporary.c_str(), dir.fd, name.c_str()) != 0)
        return fail(last_error());
    // The rename reaches the disk with the folder; the file is in place
    // either way, so a folder that cannot be flushed (some file systems
    // refuse) does not make the write a failure.
    ::fsync(dir.fd);
    return {};
}

int remove_leftovers(const fs::path &folder, const std::function<bool(std::string_view file_name)> &is_leftover)
{
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0)
        return 0;
    const int listed = ::dup(dir.fd);
    DIR *entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return 0;
    }
    int removed = 0;
    while (const dirent *entry = ::readdir(entries)) {
        if (!is_leftover(entry->d_name))
            continue;
        Fd leftover(::openat(dir.fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat held { };
        struct stat named { };
        if (leftover.fd < 0 || ::fstat(leftover.fd, &held) != 0 || !S_ISREG(held.st_mode))
            continue;
        // A write under way holds its file: left alone.
        if (::flock(leftover.fd, LOCK_EX | LOCK_NB) != 0)
            continue;
        if (::fstatat(dir.fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && same_file(held, named) &&
            ::unlinkat(dir.fd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(entries);
    return removed;
}

} // namespace toriv
