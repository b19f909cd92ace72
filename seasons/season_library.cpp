#include "season_library.h"

#include "files/regular_file.h"
#include "files/user_folders.h"
#include "files/whole_file.h"
#include "season_reader_version.h"
#include "seasons/ascii_text.h"
#include "seasons/problem_line.h"
#include "seasons/season_cache_text.h"

#include <blake2.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <system_error>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

namespace toriv {

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// The reader's version, a hash of its sources made by the build: a file
// cached by another reader is read again.
constexpr std::string_view cache_header = "toriv season cache 7 " TORIV_SEASON_READER_VERSION "\n";
constexpr std::string_view shipped_cache_header = "toriv shipped season cache 3 " TORIV_SEASON_READER_VERSION "\n";

std::optional<FileIdentity> identity_of(const fs::path &path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                        static_cast<std::uint64_t>(st.st_size),
                        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                        static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

// What was read of one file, after its key: the reasons, then its Grands
// Prix and those it calls off in sections by year (season_years.h).
void put_season_file(std::string &out, SectionedSeasonFile &file)
{
    put_string(out, reasons_text(file.refused(), file.skipped()));
    file.put(out);
}

// What put_season_file() wrote; nothing for anything else. The sections
// point into owner's text, and are decoded when first asked for; where one
// is damaged, reread reads the file itself.
std::optional<SectionedSeasonFile> read_season_file_text(CacheReader &in,
                                                         const std::shared_ptr<const std::string> &owner,
                                                         SectionedSeasonFile::Reread reread)
{
    const auto reasons = in.bytes();
    Reason refused;
    Skipped skipped;
    if (!reasons || !read_reasons_text(*reasons, refused, skipped))
        return std::nullopt;
    return SectionedSeasonFile::read(in, std::move(refused), std::move(skipped), owner, std::move(reread));
}

// A cache file's text: only a regular file, never waited for, and none
// bigger than any cache the program writes.
std::optional<std::string> read_cache_text(const fs::path &path)
{
    RegularFile read = read_regular_file(path, max_season_cache_bytes);
    if (read.outcome != RegularFile::Outcome::read || !read.whole)
        return std::nullopt;
    return std::move(read.bytes);
}

} // namespace

fs::path user_season_folder()
{
    const fs::path data = user_folders().data;
    return data.empty() ? fs::path{} : data / "seasons";
}

std::vector<fs::path> default_season_folders(const fs::path &exe_dir)
{
    std::vector<fs::path> folders;
    if (fs::path user = user_season_folder(); !user.empty())
        folders.push_back(std::move(user));
    // The seasons shipped beside a copy run from the build tree, and beside a
    // relocated install (/opt/toriv/bin/toriv, /opt/toriv/share/toriv/seasons).
    if (exe_dir.is_absolute()) {
        const fs::path dir = (exe_dir / "").lexically_normal().parent_path(); // "/opt/toriv/bin/" too
        for (const fs::path &folder : {dir / "share/toriv/seasons", dir.parent_path() / "share/toriv/seasons"}) {
            if (std::ranges::find(folders, folder) == folders.end())
                folders.push_back(folder);
        }
    }

    const char *dirs = std::getenv("XDG_DATA_DIRS");
    std::string_view list = dirs && *dirs ? dirs : "/usr/local/share/:/usr/share/";
    while (!list.empty()) {
        const auto colon = list.find(':');
        const fs::path dir(std::string(list.substr(0, colon)));
        list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
        if (!dir.is_absolute())
            continue;
        const fs::path folder = dir / "toriv/seasons";
        if (std::ranges::find(folders, folder) == folders.end())
            folders.push_back(folder);
    }
    return folders;
}

fs::path default_season_cache()
{
    const fs::path cache = user_folders().cache;
    return cache.empty() ? fs::path{} : cache / "seasons.cache";
}

bool is_season_file_name(const fs::path &name)
{
    const std::string s = name.filename().string();
    return s.size() >= 4 && iends_with(s, ".ics");
}

std::vector<FoundSeasonFile> list_season_files(std::span<const fs::path> folders)
{
    std::vector<FoundSeasonFile> found;
    for (std::size_t f = 0; f < folders.size(); ++f) {
        std::error_code error;
        fs::directory_iterator it(folders[f], error);
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            if (is_season_file_name(it->path()))
                found.push_back({it->path(), f, identity_of(it->path())});
        }
    }
    std::ranges::sort(found, [](const FoundSeasonFile &a, const FoundSeasonFile &b) {
        const std::int64_t a_modified = a.identity ? a.identity->modified_ns : 0;
        const std::int64_t b_modified = b.identity ? b.identity->modified_ns : 0;
        return std::tie(a.folder, b_modified, a.path) < std::tie(b.folder, a_modified, b.path);
    });
    return found;
}

namespace {

// A cache's entries, the files kept in sections.
template <typename Key>
using Entries = std::map<std::string, std::pair<Key, SectionedSeasonFile>>;
using CachedFiles = Entries<FileIdentity>;
using ShippedSections = Entries<ContentKey>;

void put_identity(std::string &out, const FileIdentity &identity)
{
    out += "F ";
    out += std::to_string(identity.device) + ' ' + std::to_string(identity.inode) + ' ' +
           std::to_string(identity.size) + ' ' + std::to_string(identity.modified_ns) + ' ' +
           std::to_string(identity.changed_ns) + ' ';
}

std::optional<FileIdentity> read_identity(CacheReader &in)
{
    const auto device = in.number<std::uint64_t>();
    const auto inode = in.number<std::uint64_t>();
    const auto size = in.number<std::uint64_t>();
    const auto modified = in.number<std::int64_t>();
    const auto changed = in.number<std::int64_t>();
    if (!device || !inode || !size || !modified || !changed)
        return std::nullopt;
    return FileIdentity{*device, *inode, *size, *modified, *changed};
}

void put_content_key(std::string &out, const ContentKey &key)
{
    out += "S " + std::to_string(key.size) + ' ' + key.blake2b + ' ';
}

std::optional<ContentKey> read_content_key(CacheReader &in)
{
    const auto size = in.number<std::uint64_t>();
    const auto hash = in.word();
    if (!size || !hash || hash->size() != 64 ||
        !std::ranges::all_of(*hash, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return std::nullopt;
    return ContentKey{*size, std::string(*hash)};
}

// The check over an entry's bytes: 32 hexadecimal digits of BLAKE2b-128.
// A cache is a copy, never a source: damage that keeps its shape (a year, a
// digit, a bit, a section moved or made up) fails the check, and the entry
// is read again from its file.
constexpr std::size_t check_bytes = 16;

std::string entry_check(std::string_view bytes)
{
    std::array<std::uint8_t, check_bytes> hash{};
    blake2b(hash.data(), bytes.data(), nullptr, hash.size(), bytes.size(), 0);
    constexpr std::string_view digits = "0123456789abcdef";
    std::string check;
    for (const std::uint8_t byte : hash) {
        check += digits[byte >> 4];
        check += digits[byte & 0xF];
    }
    return check;
}

void put_entry(std::string &out, std::string_view entry)
{
    out += "C " + entry_check(entry) + ' ';
    put_string(out, entry);
}

// The one writer of a cache's text: its header, then for each file "C",
// the check and the entry as a string (its tag and key, its name and what
// was read of it), then "E".
template <typename Key>
class CacheWriter {
public:
    CacheWriter(std::string_view header, void (*put_key)(std::string &, const Key &))
        : text_(header), put_key_(put_key)
    { }
    void add(const Key &key, const std::string &name, SectionedSeasonFile &file)
    {
        entry_.clear();
        put_key_(entry_, key);
        put_string(entry_, name);
        put_season_file(entry_, file);
        put_entry(text_, entry_);
    }
    std::string text() &&
    {
        text_ += "E\n";
        return std::move(text_);
    }

private:
    std::string text_;
    std::string entry_;
    void (*put_key_)(std::string &, const Key &);
};

template <typename Key>
std::string format_entries(std::string_view header, Entries<Key> &files, void (*put_key)(std::string &, const Key &))
{
    CacheWriter<Key> writer(header, put_key);
    for (auto &[name, file] : files)
        writer.add(file.first, name, file.second);
    return std::move(writer).text();
}

// What format_entries() wrote, with each file's sections not yet decoded;
// nothing for anything else. An entry that fails its check is no cache:
// without dropped, the whole text is none; with it, the entry is left out
// and counted there. reread gives, for a file's name, what reads the file
// itself where its section turns out damaged.
template <typename Key>
std::optional<Entries<Key>>
parse_entries(const std::shared_ptr<const std::string> &owner, std::string_view header, std::string_view tag,
              std::optional<Key> (*read_key)(CacheReader &),
              const std::function<SectionedSeasonFile::Reread(const std::string &)> &reread,
              std::size_t *dropped = nullptr)
{
    std::string_view text = *owner;
    if (!text.starts_with(header))
        return std::nullopt;
    text.remove_prefix(header.size());
    CacheReader in(text);
    Entries<Key> files;
    for (;;) {
        const auto t = in.word();
        if (!t)
            return std::nullopt;
        if (*t == "E")
            return in.at_end() ? std::optional(std::move(files)) : std::nullopt;
        const auto check = *t == "C" ? in.word() : std::nullopt;
        const auto bytes = check ? in.bytes() : std::nullopt;
        if (!bytes)
            return std::nullopt;
        std::optional<SectionedSeasonFile> file;
        std::optional<Key> key;
        std::optional<std::string> name;
        if (*check == entry_check(*bytes)) {
            CacheReader entry(*bytes);
            const auto entry_tag = entry.word();
            key = entry_tag == tag ? read_key(entry) : std::nullopt;
            name = key ? entry.string() : std::nullopt;
            file = name ? read_season_file_text(entry, owner, reread ? reread(*name) : nullptr) : std::nullopt;
            if (!entry.at_end())
                file.reset();
        }
        if (!file) {
            if (!dropped)
                return std::nullopt;
            ++*dropped;
            continue;
        }
        files.emplace(std::move(*name), std::pair{std::move(*key), std::move(*file)});
    }
}

// Every file decoded; nothing where a section is damaged.
template <typename Key>
std::optional<std::map<std::string, std::pair<Key, SeasonFile>>> decoded(std::optional<Entries<Key>> files)
{
    if (!files)
        return std::nullopt;
    std::map<std::string, std::pair<Key, SeasonFile>> out;
    for (auto &[name, entry] : *files) {
        auto file = entry.second.decoded();
        if (!file)
            return std::nullopt;
        out.emplace(name, std::pair{std::move(entry.first), std::move(*file)});
    }
    return out;
}

template <typename Key>
Entries<Key> sectioned(const std::map<std::string, std::pair<Key, SeasonFile>> &files)
{
    Entries<Key> out;
    for (const auto &[name, entry] : files)
        out.emplace(name, std::pair{entry.first, SectionedSeasonFile(entry.second)});
    return out;
}

} // namespace

std::string format_season_cache(const std::map<std::string, std::pair<FileIdentity, SeasonFile>> &files)
{
    CachedFiles entries = sectioned(files);
    return format_entries<FileIdentity>(cache_header, entries, put_identity);
}

std::optional<std::map<std::string, std::pair<FileIdentity, SeasonFile>>> parse_season_cache(std::string_view text)
{
    return decoded(
        parse_entries<FileIdentity>(std::make_shared<const std::string>(text), cache_header, "F", read_identity, {}));
}

ContentKey content_key(std::string_view bytes)
{
    std::array<std::uint8_t, 32> hash{};
    blake2b(hash.data(), bytes.data(), nullptr, hash.size(), bytes.size(), 0);
    ContentKey key{bytes.size(), {}};
    constexpr std::string_view digits = "0123456789abcdef";
    for (const std::uint8_t byte : hash) {
        key.blake2b += digits[byte >> 4];
        key.blake2b += digits[byte & 0xF];
    }
    return key;
}

std::string format_shipped_season_cache(const ShippedSeasonFiles &files)
{
    ShippedSections entries = sectioned(files);
    return format_entries<ContentKey>(shipped_cache_header, entries, put_content_key);
}

std::optional<ShippedSeasonFiles> parse_shipped_season_cache(std::string_view text)
{
    return decoded(parse_entries<ContentKey>(std::make_shared<const std::string>(text), shipped_cache_header, "S",
                                             read_content_key, {}));
}

std::optional<std::string> make_shipped_season_cache(std::span<const fs::path> files)
{
    ShippedSeasonFiles shipped;
    for (const fs::path &path : files) {
        const SeasonBytes read = read_season_bytes_at(path);
        if (!read.refused.empty())
            return std::nullopt;
        shipped.insert_or_assign(path.filename().string(),
                                 std::pair{content_key(read.bytes), read_season_file(read.bytes)});
    }
    return format_shipped_season_cache(shipped);
}

SeasonLibrary::SeasonLibrary(std::vector<fs::path> folders, fs::path cache_file, Report report)
    : folders_(std::move(folders)), cache_file_(std::move(cache_file)), report_(std::move(report))
{ }

SeasonFile SeasonLibrary::read_file(const fs::path &path)
{
    if (!cache_read_)
        read_cache();
    const std::optional<FileIdentity> identity = identity_of(path);
    const FileIdentity id = identity.value_or(FileIdentity{});
    auto known = known_.find(path.string());
    if (!identity || known == known_.end() || known->second.identity != id)
        known =
            known_
                .insert_or_assign(path.string(),
                                  Known{id, std::make_shared<SectionedSeasonFile>(read_season_file_at(path)), false})
                .first;
    return known->second.file->whole();
}

namespace {

// What reads a file itself, for a cache's damaged section.
SectionedSeasonFile::Reread reread_at(fs::path path)
{
    return [path = std::move(path)] { return read_season_file_at(path); };
}

} // namespace

void SeasonLibrary::read_cache()
{
    cache_read_ = true;
    if (cache_file_.empty())
        return;
    // Only a regular file, never waited for; a cache bigger than the bound
    // was not written by the program.
    auto text = read_cache_text(cache_file_);
    if (!text)
        return;
    std::size_t dropped = 0;
    auto files = parse_entries<FileIdentity>(
        std::make_shared<const std::string>(std::move(*text)), cache_header, "F", read_identity,
        [](const std::string &path) { return reread_at(path); }, &dropped);
    // What failed its check is read from its file again, and the cache
    // written anew without it.
    cache_stale_ = !files || dropped > 0;
    if (!files)
        return;
    for (auto &[path, entry] : *files)
        known_[path] = Known{entry.first, std::make_shared<SectionedSeasonFile>(std::move(entry.second)), false};
}

const SeasonLibrary::ShippedFiles *SeasonLibrary::shipped_cache(std::size_t folder)
{
    const fs::path path = folders_[folder] / shipped_season_cache_name;
    const std::optional<FileIdentity> identity = identity_of(path);
    Shipped &shipped = shipped_[folder];
    if (!identity) {
        shipped = {};
        return nullptr;
    }
    if (shipped.identity != identity) {
        shipped.identity = identity;
        auto text = read_cache_text(path);
        const fs::path &dir = folders_[folder];
        // An entry that fails its check is left out: its file is read.
        std::size_t dropped = 0;
        shipped.files =
            text ? parse_entries<ContentKey>(
                       std::make_shared<const std::string>(std::move(*text)), shipped_cache_header, "S",
                       read_content_key, [&](const std::string &name) { return reread_at(dir / name); }, &dropped)
                 : std::nullopt;
    }
    return shipped.files ? &*shipped.files : nullptr;
}

std::shared_ptr<SectionedSeasonFile> SeasonLibrary::read_file(const FoundSeasonFile &file)
{
    const ShippedFiles *shipped = shipped_cache(file.folder);
    const auto entry = shipped ? shipped->find(file.path.filename().string()) : ShippedFiles::const_iterator{};
    // The size on the listing tells most changed files without reading
    // them; the key of the bytes tells the rest.
    if (!shipped || entry == shipped->end() || !file.identity || file.identity->size != entry->second.first.size) {
        ++files_parsed_;
        return std::make_shared<SectionedSeasonFile>(read_season_file_at(file.path));
    }
    const SeasonBytes read = read_season_bytes_at(file.path);
    if (!read.refused.empty())
        return std::make_shared<SectionedSeasonFile>(SeasonFile{{}, read.refused, {}});
    if (content_key(read.bytes) == entry->second.first) {
        ++files_from_shipped_;
        return std::make_shared<SectionedSeasonFile>(entry->second.second);
    }
    ++files_parsed_;
    return std::make_shared<SectionedSeasonFile>(read_season_file(read.bytes));
}

void SeasonLibrary::write_cache()
{
    if (cache_file_.empty() || cache_unwritable_)
        return;
    // A cache that cannot be written costs only time, once: it is not tried
    // again while the library lives, and one line says so. A folder that
    // cannot be made or written is known before the text is made.
    const auto unwritable = [this](int error_number) {
        cache_unwritable_ = true;
        if (report_)
            report_(problem_line(cache_file_, std::string("the season cache cannot be written (") +
                                                  std::strerror(error_number) + "), so it is not kept"));
    };
    if (const std::error_code error = make_user_folder(cache_file_.parent_path())) {
        unwritable(error.value());
        return;
    }
    if (::access(cache_file_.parent_path().c_str(), W_OK) != 0) {
        unwritable(errno);
        return;
    }
    cache_stale_ = false;
    // Sections not decoded are written as they were read.
    CacheWriter<FileIdentity> writer(cache_header, put_identity);
    for (const auto &[path, known] : known_) {
        if (known.identity != FileIdentity{})
            writer.add(known.identity, path, *known.file);
    }
    const std::string text = std::move(writer).text();

    // Written whole: a reader never meets half a cache.
    if (const std::error_code written = write_whole_file(cache_file_, text))
        unwritable(written.value());
}

SeasonYears SeasonLibrary::load_years(std::span<const SeasonFile> first,
                                      std::optional<std::vector<FoundSeasonFile>> listed)
{
    std::vector<std::shared_ptr<SectionedSeasonFile>> files;
    for (const SeasonFile &file : first)
        files.push_back(std::make_shared<SectionedSeasonFile>(file));
    if (report_ && !folders_told_) {
        // A season folder that is not one, or cannot be listed, shows
        // nothing: said once, as a bad file is.
        folders_told_ = true;
        for (const fs::path &folder : folders_) {
            std::error_code error;
            const fs::file_status status = fs::status(folder, error);
            if (!fs::exists(status))
                continue;
            if (!fs::is_directory(status)) {
                report_(problem_line(folder, "the season folder is not a folder (remove it), so no season in it "
                                             "is read"));
                continue;
            }
            fs::directory_iterator(folder, error);
            if (error)
                report_(problem_line(folder, "the season folder cannot be read (" + error.message() +
                                                 "), so no season in it is read"));
        }
    }
    const std::vector<FoundSeasonFile> found = listed ? std::move(*listed) : list_season_files(folders_);
    if (found.empty() && known_.empty())
        return SeasonYears(std::move(files)); // no season file: nothing read, nothing written

    if (!cache_read_)
        read_cache();

    bool read_anew = false;
    std::map<std::string, Known> seen;
    for (const FoundSeasonFile &file : found) {
        const std::string key = file.path.string();
        // A file that cannot even be looked at (a symlink loop) has no
        // identity: it is read for the reason it gives, and read again
        // only once it can be looked at.
        const FileIdentity id = file.identity.value_or(FileIdentity{});
        auto known = known_.find(key);
        if (known == known_.end() || known->second.identity != id) {
            known = known_.insert_or_assign(key, Known{id, read_file(file), false}).first;
            read_anew = read_anew || file.identity.has_value();
        }
        Known &k = known->second;
        if (!k.reported && report_) {
            if (!k.file->refused().empty())
                report_(problem_line(file.path, english_refusal(k.file->refused(), k.file->skipped())));
            else if (!k.file->skipped().empty())
                report_(problem_line(file.path, english_skipped(k.file->skipped())));
        }
        k.reported = true;
        files.push_back(k.file);
        seen.insert_or_assign(key, k);
    }
    const bool forgot = seen.size() != known_.size();
    known_ = std::move(seen);
    if (read_anew || (forgot && !known_.empty()) || (cache_stale_ && !known_.empty()))
        write_cache();
    return SeasonYears(std::move(files));
}

Seasons SeasonLibrary::load(std::span<const SeasonFile> first, std::optional<std::vector<FoundSeasonFile>> listed)
{
    return load_years(first, std::move(listed)).all();
}

} // namespace toriv
