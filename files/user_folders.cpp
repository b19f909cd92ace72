/*
 * Derives the program's folders from the XDG variables, falling back to HOME, with every value
 * passed through usable. make_user_folder creates the missing folders outermost first.
 * no_user_folder_reason turns a UserFolders member pointer into the English cause.
 */
#include "user_folders.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <sys/stat.h>

namespace toriv {

namespace fs = std::filesystem;

namespace {

// An absolute folder below the top of the file system, or nothing.
fs::path usable(const char *value)
{
    if (!value || value[0] != '/')
        return {};
    fs::path path = fs::path(value).lexically_normal();
    // The parent of "/" is "/", so the root still reaches the check below and is refused there.
    if (path.has_filename() == false)
        path = path.parent_path(); // "/home/ann/" as "/home/ann"
    return path == "/" ? fs::path{} : path;
}

fs::path base_folder(const char *xdg_variable, const char *below_home)
{
    fs::path base = usable(std::getenv(xdg_variable));
    if (base.empty()) {
        const fs::path home = usable(std::getenv("HOME"));
        if (home.empty())
            return {};
        // An XDG variable that is set but not usable falls back to HOME just as an unset one does.
        base = home / below_home;
    }
    return base;
}

fs::path in(const fs::path &base, const char *name)
{
    // An empty base stays empty rather than becoming the relative path "toriv".
    return base.empty() ? base : base / name;
}

} // namespace

UserFolders user_folders()
{
    const fs::path config = base_folder("XDG_CONFIG_HOME", ".config");
    return {in(base_folder("XDG_DATA_HOME", ".local/share"), "toriv"),
            in(config, "toriv"),
            in(base_folder("XDG_CACHE_HOME", ".cache"), "toriv"),
            in(base_folder("XDG_STATE_HOME", ".local/state"), "toriv"),
            in(config, "autostart"),
            usable(std::getenv("XDG_RUNTIME_DIR"))};
}

std::error_code make_user_folder(const fs::path &folder)
{
    std::vector<fs::path> missing;
    std::error_code error;
    // Walks up, collecting each folder that is not a directory, until one is or the root is
    // reached. An is_directory error counts as missing, and mkdir then reports it.
    for (fs::path at = folder; !at.empty() && !fs::is_directory(at, error); at = at.parent_path()) {
        missing.push_back(at);
        if (at == at.root_path())
            break;
    }
    for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
        if (::mkdir(at->c_str(), 0700) == 0)
            continue;
        // EEXIST means another process made the folder, or a file stands there; the check below
        // tells them apart.
        if (errno != EEXIST)
            return {errno, std::generic_category()};
        if (!fs::is_directory(*at, error)) // a file in the way
            return std::make_error_code(std::errc::not_a_directory);
    }
    return {};
}

const char *no_user_folder_reason(fs::path UserFolders::*which)
{
    if (which == &UserFolders::data)
        return "neither XDG_DATA_HOME nor HOME names a usable folder";
    if (which == &UserFolders::config || which == &UserFolders::autostart)
        return "neither XDG_CONFIG_HOME nor HOME names a usable folder";
    if (which == &UserFolders::state)
        return "neither XDG_STATE_HOME nor HOME names a usable folder";
    // Cache, and any member not named above, gets the cache wording.
    return "neither XDG_CACHE_HOME nor HOME names a usable folder";
}

} // namespace toriv
