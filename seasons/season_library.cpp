#include "season_library.h"

#include "files/regular_file.h"
#include "files/user_folders.h"
#include "files/whole_file.h"
#include "season_reader_version.h"
#include "seasons/problem_line.h"

#include <blake2.h>

#include <algorithm>
#include <array>
#include <cctype>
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
constexpr std::string_view cache_header = "toriv season cache 5 " TORIV_SEASON_READER_VERSION "\n";
constexpr std::string_view shipped_cache_header = "toriv shipped season cache 1 " TORIV_SEASON_READER_VERSION "\n";
// A cache bigger than this was not written by the program.
constexpr std::size_t max_cache_bytes = 16 * 1024 * 1024;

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

// The cache's text, read strictly: numbers and lengths on lines of their
// own, strings as their bytes after a length.
class CacheReader {
public:
    explicit CacheReader(std::string_view text) : text_(text) { }

    bool at_end() const { return text_.empty(); }

    std::optional<std::string_view> word()
    {
        const auto end = text_.find_first_of(" \n");
        if (end == std::string_view::npos || end == 0)
            return std::nullopt;
        const std::string_view w = text_.substr(0, end);
        text_.remove_prefix(end + 1);
        return w;
    }

    template <typename Int>
    std::optional<Int> number()
    {
        const auto w = word();
        Int value{};
        if (!w)
            return std::nullopt;
        const auto [end, error] = std::from_chars(w->data(), w->data() + w->size(), value);
        if (error != std::errc{} || end != w->data() + w->size())
            return std::nullopt;
        return value;
    }

    std::optional<std::string> string()
    {
        const auto length = number<std::size_t>();
        if (!length || *length >= text_.size() || text_[*length] != '\n')
            return std::nullopt;
        std::string s(text_.substr(0, *length));
        text_.remove_prefix(*length + 1);
        return s;
    }

private:
    std::string_view text_;
};

void put_string(std::string &out, std::string_view s)
{
    out += std::to_string(s.size());
    out += '\n';
    out += s;
    out += '\n';
}

// A file's Grands Prix in the cache: the count, then each name, its count
// of sessions and each session.
void put_grands_prix(std::string &out, const std::vector<FileGrandPrix> &grands_prix)
{
    out += std::to_string(grands_prix.size()) + '\n';
    for (const FileGrandPrix &grand_prix : grands_prix) {
        put_string(out, grand_prix.name);
        out += std::to_string(grand_prix.sessions.size()) + '\n';
        for (const FileSession &s : grand_prix.sessions) {
            out += std::to_string(static_cast<int>(s.session));
            if (s.start.zoned) {
                // An instant, "Z seconds".
                out += " Z ";
                out += std::to_string(s.start.instant.time_since_epoch().count()) + '\n';
            } else {
                // A day as it stands, "C y m d", or with its time of
                // day in minutes, "T y m d minutes".
                out += s.start.floating ? " T " : " C ";
                out += std::to_string(static_cast<int>(s.start.civil.year())) + ' ' +
                       std::to_string(static_cast<unsigned>(s.start.civil.month())) + ' ' +
                       std::to_string(static_cast<unsigned>(s.start.civil.day()));
                if (s.start.floating)
                    out += ' ' + std::to_string(s.start.time_of_day.count());
                out += '\n';
            }
        }
    }
}

// What put_grands_prix() wrote; nothing for anything else.
std::optional<std::vector<FileGrandPrix>> read_grands_prix(CacheReader &in)
{
    const auto count = in.number<std::size_t>();
    if (!count || *count > max_cache_bytes)
        return std::nullopt;
    std::vector<FileGrandPrix> grands_prix;
    for (std::size_t g = 0; g < *count; ++g) {
        auto name = in.string();
        const auto sessions = in.number<std::size_t>();
        if (!name || !sessions || *sessions > max_cache_bytes)
            return std::nullopt;
        FileGrandPrix grand_prix{std::move(*name), {}};
        for (std::size_t i = 0; i < *sessions; ++i) {
            const auto kind = in.number<int>();
            const auto form = in.word();
            if (!kind || *kind < 1 || *kind > last_session_value || !form)
                return std::nullopt;
            FileSession session{{}, static_cast<Session>(*kind)};
            if (*form == "Z") {
                const auto seconds = in.number<std::int64_t>();
                if (!seconds)
                    return std::nullopt;
                session.start.zoned = true;
                session.start.instant = sys_seconds{std::chrono::seconds{*seconds}};
            } else if (*form == "C" || *form == "T") {
                const auto y = in.number<int>();
                const auto m = in.number<unsigned>();
                const auto d = in.number<unsigned>();
                if (!y || !m || !d)
                    return std::nullopt;
                session.start.civil = year{*y} / month{*m} / day{*d};
                if (!session.start.civil.ok())
                    return std::nullopt;
                if (*form == "T") {
                    const auto minutes = in.number<int>();
                    if (!minutes || *minutes < 0 || *minutes >= 24 * 60)
                        return std::nullopt;
                    session.start.floating = true;
                    session.start.time_of_day = std::chrono::minutes{*minutes};
                }
            } else {
                return std::nullopt;
            }
            grand_prix.sessions.push_back(session);
        }
        grands_prix.push_back(std::move(grand_prix));
    }
    return grands_prix;
}

// What was read of one file, after its key: the reasons, then its Grands
// Prix and those it calls off, each with its sessions.
void put_season_file(std::string &out, const SeasonFile &file)
{
    put_string(out, reasons_text(file.refused, file.skipped));
    put_grands_prix(out, file.grands_prix);
    put_grands_prix(out, file.cancelled);
}

// What put_season_file() wrote; nothing for anything else.
std::optional<SeasonFile> read_season_file_text(CacheReader &in)
{
    auto reasons = in.string();
    if (!reasons)
        return std::nullopt;
    SeasonFile file;
    if (!read_reasons_text(*reasons, file.refused, file.skipped))
        return std::nullopt;
    auto grands_prix = read_grands_prix(in);
    auto cancelled = grands_prix ? read_grands_prix(in) : std::nullopt;
    if (!cancelled)
        return std::nullopt;
    file.grands_prix = std::move(*grands_prix);
    file.cancelled = std::move(*cancelled);
    return file;
}

// A cache file's text: only a regular file, never waited for, and none
// bigger than any cache the program writes.
std::optional<std::string> read_cache_text(const fs::path &path)
{
    RegularFile read = read_regular_file(path, max_cache_bytes);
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
    if (s.size() < 4)
        return false;
    std::string tail = s.substr(s.size() - 4);
    std::ranges::transform(tail, tail.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".ics";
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

std::string format_season_cache(const std::map<std::string, std::pair<FileIdentity, SeasonFile>> &files)
{
    std::string out(cache_header);
    for (const auto &[path, entry] : files) {
        const auto &[identity, file] = entry;
        out += "F ";
        out += std::to_string(identity.device) + ' ' + std::to_string(identity.inode) + ' ' +
               std::to_string(identity.size) + ' ' + std::to_string(identity.modified_ns) + ' ' +
               std::to_string(identity.changed_ns) + ' ';
        put_string(out, path);
        put_season_file(out, file);
    }
    out += "E\n";
    return out;
}

std::optional<std::map<std::string, std::pair<FileIdentity, SeasonFile>>> parse_season_cache(std::string_view text)
{
    if (!text.starts_with(cache_header))
        return std::nullopt;
    text.remove_prefix(cache_header.size());
    CacheReader in(text);
    std::map<std::string, std::pair<FileIdentity, SeasonFile>> files;
    for (;;) {
        const auto tag = in.word();
        if (!tag)
            return std::nullopt;
        if (*tag == "E")
            return in.at_end() ? std::optional(std::move(files)) : std::nullopt;
        if (*tag != "F")
            return std::nullopt;
        const auto device = in.number<std::uint64_t>();
        const auto inode = in.number<std::uint64_t>();
        const auto size = in.number<std::uint64_t>();
        const auto modified = in.number<std::int64_t>();
        const auto changed = in.number<std::int64_t>();
        auto path = in.string();
        if (!device || !inode || !size || !modified || !changed || !path)
            return std::nullopt;
        auto file = read_season_file_text(in);
        if (!file)
            return std::nullopt;
        files.emplace(std::move(*path),
                      std::pair{FileIdentity{*device, *inode, *size, *modified, *changed}, std::move(*file)});
    }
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
    std::string out(shipped_cache_header);
    for (const auto &[name, entry] : files) {
        const auto &[key, file] = entry;
        out += "S " + std::to_string(key.size) + ' ' + key.blake2b + ' ';
        put_string(out, name);
        put_season_file(out, file);
    }
    out += "E\n";
    return out;
}

std::optional<ShippedSeasonFiles> parse_shipped_season_cache(std::string_view text)
{
    if (!text.starts_with(shipped_cache_header))
        return std::nullopt;
    text.remove_prefix(shipped_cache_header.size());
    CacheReader in(text);
    ShippedSeasonFiles files;
    for (;;) {
        const auto tag = in.word();
        if (!tag)
            return std::nullopt;
        if (*tag == "E")
            return in.at_end() ? std::optional(std::move(files)) : std::nullopt;
        if (*tag != "S")
            return std::nullopt;
        const auto size = in.number<std::uint64_t>();
        const auto hash = in.word();
        auto name = in.string();
        if (!size || !hash || hash->size() != 64 ||
            !std::ranges::all_of(*hash, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }) ||
            !name)
            return std::nullopt;
        auto file = read_season_file_text(in);
        if (!file)
            return std::nullopt;
        files.emplace(std::move(*name), std::pair{ContentKey{*size, std::string(*hash)}, std::move(*file)});
    }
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
        known = known_.insert_or_assign(path.string(), Known{id, read_season_file_at(path), false}).first;
    return known->second.file;
}

void SeasonLibrary::read_cache()
{
    cache_read_ = true;
    if (cache_file_.empty())
        return;
    // Only a regular file, never waited for; a cache bigger than the bound
    // was not written by the program.
    const auto text = read_cache_text(cache_file_);
    if (!text)
        return;
    if (auto files = parse_season_cache(*text)) {
        for (auto &[path, entry] : *files)
            known_[path] = Known{entry.first, std::move(entry.second), false};
    }
}

const ShippedSeasonFiles *SeasonLibrary::shipped_cache(std::size_t folder)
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
        const auto text = read_cache_text(path);
        shipped.files = text ? parse_shipped_season_cache(*text) : std::nullopt;
    }
    return shipped.files ? &*shipped.files : nullptr;
}

SeasonFile SeasonLibrary::read_file(const FoundSeasonFile &file)
{
    const ShippedSeasonFiles *shipped = shipped_cache(file.folder);
    const auto entry = shipped ? shipped->find(file.path.filename().string()) : ShippedSeasonFiles::const_iterator{};
    // The size on the listing tells most changed files without reading
    // them; the key of the bytes tells the rest.
    if (!shipped || entry == shipped->end() || !file.identity || file.identity->size != entry->second.first.size) {
        ++files_parsed_;
        return read_season_file_at(file.path);
    }
    const SeasonBytes read = read_season_bytes_at(file.path);
    if (!read.refused.empty())
        return {{}, read.refused, {}};
    if (content_key(read.bytes) == entry->second.first) {
        ++files_from_shipped_;
        return entry->second.second;
    }
    ++files_parsed_;
    return read_season_file(read.bytes);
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
    std::error_code error;
    fs::create_directories(cache_file_.parent_path(), error);
    if (error) {
        unwritable(error.value());
        return;
    }
    if (::access(cache_file_.parent_path().c_str(), W_OK) != 0) {
        unwritable(errno);
        return;
    }
    std::map<std::string, std::pair<FileIdentity, SeasonFile>> files;
    for (const auto &[path, known] : known_) {
        if (known.identity != FileIdentity{})
            files.emplace(path, std::pair{known.identity, known.file});
    }
    const std::string text = format_season_cache(files);

    // Written whole: a reader never meets half a cache.
    if (const std::error_code written = write_whole_file(cache_file_, text))
        unwritable(written.value());
}

Seasons SeasonLibrary::load(std::span<const SeasonFile> first, std::optional<std::vector<FoundSeasonFile>> listed)
{
    const std::vector<FoundSeasonFile> found = listed ? std::move(*listed) : list_season_files(folders_);
    if (found.empty() && known_.empty())
        return Seasons::from_files(first); // no season file: nothing read, nothing written

    if (!cache_read_)
        read_cache();

    bool read_anew = false;
    std::map<std::string, Known> seen;
    std::vector<SeasonFile> files(first.begin(), first.end());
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
            if (!k.file.refused.empty())
                report_(problem_line(file.path, english_refusal(k.file.refused, k.file.skipped)));
            else if (!k.file.skipped.empty())
                report_(problem_line(file.path, english_skipped(k.file.skipped)));
        }
        k.reported = true;
        files.push_back(k.file);
        seen.insert_or_assign(key, k);
    }
    const bool forgot = seen.size() != known_.size();
    known_ = std::move(seen);
    if (read_anew || (forgot && !known_.empty()))
        write_cache();
    return Seasons::from_files(files);
}

} // namespace toriv
