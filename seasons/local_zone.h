// The process's local time zone, followed while it runs: a resident program
// (the reminders' companion) must see the zone change under it.
//
// The C library reads the zone once: tzset() reads TZ, and the zone file it
// names (/etc/localtime while TZ is unset), again only when the value of TZ
// changed since, so a new /etc/localtime (a move to another country, a
// desktop's time settings) or a new tzdata file stays unseen. The zone's
// identity here is the value of TZ and, for the file the C library reads,
// its link's target and the device, inode, size and modification time of the
// link and of what it leads to; follow_local_zone() compares it with the
// last one read and, when it changed, makes the C library read the zone
// again. The environment comes back exactly as it was (TZ unset stays
// unset), so the programs the process starts inherit it unchanged.
//
// Example: with TZ unset and /etc/localtime a link to Asia/Tokyo, the first
// call reads the zone; after /etc/localtime is replaced by a link to
// Europe/London, the next call gives true and localtime_r() and
// local_start() speak London time from then on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace toriv {

// What one version of the local zone is.
struct LocalZoneIdentity {
    std::optional<std::string> tz; // the value of TZ; none when unset
    std::string link_target;       // of the zone file, when a symbolic link
    struct File {
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modified_ns = 0;
        friend bool operator==(const File &, const File &) = default;
    };
    std::optional<File> link, file; // none when it cannot be looked at
    friend bool operator==(const LocalZoneIdentity &, const LocalZoneIdentity &) = default;
};

// The file the C library reads the zone from, by the value of TZ: TZ's own
// file (":Asia/Tokyo" or "Asia/Tokyo" under TZDIR, else
// /usr/share/zoneinfo; an absolute path as it is), /etc/localtime while TZ is
// unset; empty for TZ set empty (UTC).
std::filesystem::path local_zone_file(const std::optional<std::string> &tz);

// The local zone's identity now.
LocalZoneIdentity local_zone_identity();

// Reads the local zone again when its identity changed since the last call
// (the first call always reads it); true when it did. Sets TZ for a moment:
// call it from the thread that owns the environment, while no other thread
// reads it.
bool follow_local_zone();

} // namespace toriv
