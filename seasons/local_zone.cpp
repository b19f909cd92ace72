/*
 * Decides whether the C library's local time zone needs reading again. local_zone_file() finds the
 * zone file the way TZ names it, and local_zone_identity() records TZ, the file's link target and
 * the stat identity of both the link and the file it leads to. follow_local_zone() compares that
 * identity with the one from its last reread and, on any difference, makes tzset() load the zone
 * again.
 */
#include "local_zone.h"

#include <cstdlib>
#include <ctime>
#include <string_view>
#include <system_error>

#include <sys/stat.h>

namespace toriv {

namespace {

// Device, inode, size and modification time in nanoseconds; follow picks stat over lstat; none
// when the call fails.
std::optional<LocalZoneIdentity::File> file_identity(const std::filesystem::path &path, bool follow)
{
    struct stat st { };
    if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
        return std::nullopt;
    return LocalZoneIdentity::File{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                                   static_cast<std::uint64_t>(st.st_size),
                                   static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// Empty until the first follow_local_zone(), so that call always rereads.
std::optional<LocalZoneIdentity> last_read;

} // namespace

// Example: TZ ":Asia/Tokyo" gives /usr/share/zoneinfo/Asia/Tokyo, or that name under a non-empty
// TZDIR; TZ "" or ":" gives an empty path.
std::filesystem::path local_zone_file(const std::optional<std::string> &tz)
{
    if (!tz)
        return "/etc/localtime";
    std::string_view name = *tz;
    if (name.starts_with(':'))
        name.remove_prefix(1);
    if (name.empty())
        return {};
    if (name.starts_with('/'))
        return std::filesystem::path(name);
    const char *dir = std::getenv("TZDIR");
    return std::filesystem::path(dir && *dir ? dir : "/usr/share/zoneinfo") / name;
}

LocalZoneIdentity local_zone_identity()
{
    LocalZoneIdentity identity;
    if (const char *tz = std::getenv("TZ"))
        identity.tz = tz;
    const std::filesystem::path file = local_zone_file(identity.tz);
    if (file.empty())
        return identity;
    std::error_code error;
    // A failed check or read leaves link_target empty.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, error)))
        identity.link_target = std::filesystem::read_symlink(file, error).string();
    identity.link = file_identity(file, false);
    identity.file = file_identity(file, true);
    return identity;
}

bool follow_local_zone()
{
    LocalZoneIdentity now = local_zone_identity();
    if (last_read && *last_read == now)
        return false;
    // tzset() reads the zone again only for another value of TZ: one that
    // names no file, then the value as it was.
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    if (now.tz)
        ::setenv("TZ", now.tz->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    last_read = std::move(now);
    return true;
}

} // namespace toriv
