// Where season files are found, and the seasons they give.
//
// Season files are the files whose names end in ".ics", in any case, in
// $XDG_DATA_HOME/toriv/seasons/ (by default ~/.local/share/toriv/seasons/),
// then in toriv/seasons/ under each folder of $XDG_DATA_DIRS (by default
// /usr/local/share and /usr/share), so that a package can ship seasons. They
// rank by folder, the user's first, and within a folder the file modified
// last first; Seasons::from_files() decides by that rank which file shows
// each Grand Prix.
//
// Reading a file with time zones costs libical milliseconds, so what was
// read is kept, keyed by each file's path, device, inode, size,
// modification and change times: in memory between loads, and in a small cache file
// ($XDG_CACHE_HOME/toriv/seasons.cache) between runs, each file's Grands
// Prix in sections by year that are decoded only when a year of them is
// placed (season_years.h). Each file's entry carries a check over its
// bytes: an entry that fails it (damage that keeps the cache's shape: a
// year relabelled, a digit, a bit) is dropped, its file read again and the
// cache written anew, so a damaged cache costs one slower start, never a
// wrong day. A foreign cache is dropped and rebuilt, and a file whose
// section is found damaged is read again; the cache is written only when a
// season file was read anew or an entry dropped, so without season files
// nothing is ever written. A cache that
// cannot be written is tried once in the library's life (once a start), and
// one line says so.
//
// The build reads the shipped seasons the same way and keeps what it read
// beside them, in their folder (shipped_season_cache_name), keyed by each
// file's name and the content key of its bytes (content_key()): a package
// cannot know the device, inode or times its files will have, and the key
// of their bytes never fits a file changed since. Where the user's own
// cache misses, a file whose folder holds such a cache is hashed rather
// than read, so a new user's first start reads none of the shipped files.
//
// A file that is refused, or read with events skipped, is reported with one
// line the first time it is seen and again after each change, never at
// every load: "toriv: /home/u/.local/share/toriv/seasons/x.ics: not an
// iCalendar file".
#pragma once

#include "seasons/season_file.h"
#include "seasons/season_years.h"
#include "seasons/seasons.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace toriv {

// The user's own season folder, where added seasons are stored: "seasons"
// in the user's data folder (files/user_folders.h); empty when there is none.
std::filesystem::path user_season_folder();

// The season folders of the environment, in order of precedence: the user's
// own, then, given the folder of the running program (absolute), the shipped
// seasons beside it (<exe_dir>/share/toriv/seasons, where the build puts
// them, and <exe_dir>/../share/toriv/seasons, a relocated install), then
// toriv/seasons under each folder of XDG_DATA_DIRS. None when neither
// XDG_DATA_HOME nor HOME gives a user's folder, no exe_dir is given and
// XDG_DATA_DIRS is empty of usable folders.
std::vector<std::filesystem::path> default_season_folders(const std::filesystem::path &exe_dir = {});

// The cache file of the environment, in the user's cache folder
// (files/user_folders.h); empty when there is none.
std::filesystem::path default_season_cache();

// Whether a file name is a season file's: ".ics" in any case.
bool is_season_file_name(const std::filesystem::path &name);

// What identifies one version of a file without reading it. The change
// time counts too: a file that could not be read and is then made readable
// (chmod) changes nothing else.
struct FileIdentity {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified_ns = 0, changed_ns = 0;
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// A season file found in the folders.
struct FoundSeasonFile {
    std::filesystem::path path;
    std::size_t folder = 0;               // its folder's place in the list
    std::optional<FileIdentity> identity; // none when it cannot be looked at (a symlink loop)
};

// The season files of the folders, in order of rank: by folder, then the
// file modified last first, then by path. The one place the folders are
// listed.
std::vector<FoundSeasonFile> list_season_files(std::span<const std::filesystem::path> folders);

// The cache file's text: parse gives nothing for any text it did not write.
std::string format_season_cache(const std::map<std::string, std::pair<FileIdentity, SeasonFile>> &files);
std::optional<std::map<std::string, std::pair<FileIdentity, SeasonFile>>> parse_season_cache(std::string_view text);

// What identifies a file's bytes whatever its place and times: their count
// and their BLAKE2b-256 hash, in hexadecimal.
struct ContentKey {
    std::uint64_t size = 0;
    std::string blake2b; // 64 lower-case hexadecimal digits
    friend bool operator==(const ContentKey &, const ContentKey &) = default;
};
ContentKey content_key(std::string_view bytes);

// The cache of the shipped seasons, made at build time: a file of this name
// in a season folder, beside the files it describes.
inline constexpr std::string_view shipped_season_cache_name = "seasons.cache";

// The shipped cache's entries, by file name (no folder).
using ShippedSeasonFiles = std::map<std::string, std::pair<ContentKey, SeasonFile>>;

// The shipped cache's text: parse gives nothing for any text it did not
// write.
std::string format_shipped_season_cache(const ShippedSeasonFiles &files);
std::optional<ShippedSeasonFiles> parse_shipped_season_cache(std::string_view text);

// The shipped cache of the given season files, read as the program reads
// them: the same text for the same bytes and names, whatever the files'
// folders, times and order, and the time zone it runs in; none when one
// of them cannot be read.
std::optional<std::string> make_shipped_season_cache(std::span<const std::filesystem::path> files);

class SeasonLibrary {
public:
    using Report = std::function<void(const std::string &line)>;

    // cache_file empty: no cache file. report gets each line about a bad file.
    SeasonLibrary(std::vector<std::filesystem::path> folders, std::filesystem::path cache_file, Report report);

    // Lists the folders, reads what changed since the last load, and gives
    // the seasons, each year placed when asked for; the files in first rank
    // before every folder. listed, when given, is a listing of the same
    // folders just made (list_season_files()), so that a start lists them
    // once.
    SeasonYears load_years(std::span<const SeasonFile> first = {},
                           std::optional<std::vector<FoundSeasonFile>> listed = {});
    // The same, every year placed.
    Seasons load(std::span<const SeasonFile> first = {}, std::optional<std::vector<FoundSeasonFile>> listed = {});

    // How many season files were parsed, and how many were taken from a
    // shipped cache instead, since the library was made.
    std::size_t files_parsed() const { return files_parsed_; }
    std::size_t files_from_shipped_cache() const { return files_from_shipped_; }

    // One file, for a question about a few (the list of subscriptions): as
    // the cache holds it when it is unchanged, else read now. Lists no
    // folder and writes no cache.
    SeasonFile read_file(const std::filesystem::path &path);

private:
    struct Known {
        FileIdentity identity;
        std::shared_ptr<SectionedSeasonFile> file; // shared with the seasons given
        bool reported = false;
    };

    // The shipped cache of a folder, read when first needed and again when
    // it changes; null when the folder has none.
    using ShippedFiles = std::map<std::string, std::pair<ContentKey, SectionedSeasonFile>>;
    struct Shipped {
        std::optional<FileIdentity> identity;
        std::optional<ShippedFiles> files;
    };
    const ShippedFiles *shipped_cache(std::size_t folder);
    std::shared_ptr<SectionedSeasonFile> read_file(const FoundSeasonFile &file);

    void read_cache();
    void write_cache();

    std::vector<std::filesystem::path> folders_;
    std::filesystem::path cache_file_;
    Report report_;
    std::map<std::string, Known> known_; // by path
    bool cache_read_ = false;
    bool cache_unwritable_ = false;          // tried and failed: not tried again
    bool cache_stale_ = false;               // held what failed its check: written anew
    bool folders_told_ = false;              // a folder that cannot be listed was told
    std::map<std::size_t, Shipped> shipped_; // by folder
    std::size_t files_parsed_ = 0, files_from_shipped_ = 0;
};

} // namespace toriv
