// The user's own folders: where the program keeps its data (the season
// folder), its configuration (the subscription record, the position file of
// an installed copy) and its cache. The one place that decides them; every
// part of the program asks here.
//
// Each is $XDG_DATA_HOME, $XDG_CONFIG_HOME or $XDG_CACHE_HOME when that is
// an absolute folder, else ~/.local/share, ~/.config or ~/.cache, then
// "toriv". A folder is usable when it is absolute and not the top of the
// file system: a relative value is ignored, as XDG asks, and HOME unset,
// relative or "/" (a service, a container) gives no user's folders at all,
// never /.local, /.config or /.cache at the root of the machine. Without a
// folder the program keeps nothing of that kind: no season is stored, no
// subscription is made, no cache and no position file are written.
//
// Example: HOME=/home/ann and XDG_CACHE_HOME=/var/tmp/ann give
// /home/ann/.local/share/toriv, /home/ann/.config/toriv and
// /var/tmp/ann/toriv; HOME=/ alone gives three empty paths.
#pragma once

#include <filesystem>
#include <system_error>

namespace toriv {

struct UserFolders {
    std::filesystem::path data;   // empty when none is usable
    std::filesystem::path config; // empty when none is usable
    std::filesystem::path cache;  // empty when none is usable
    std::filesystem::path state;  // $XDG_STATE_HOME/toriv or ~/.local/state/toriv; empty when none is usable
    // Not the program's own: the desktop's autostart folder,
    // $XDG_CONFIG_HOME/autostart or ~/.config/autostart (XDG autostart).
    std::filesystem::path autostart;
    // Not the program's own either: $XDG_RUNTIME_DIR, the user's runtime
    // folder (the session bus's socket, locks); empty when it is unset or
    // not absolute: no fallback, as there is none that lives and dies with
    // the user's sessions.
    std::filesystem::path runtime;
};

// The program's own folders in the user's, from the environment.
UserFolders user_folders();

// Makes a folder of the user's, and each missing folder on the way to it,
// mode 0700 as XDG asks; what failed, or no error. Every folder the program
// makes is made here. A folder already there keeps its mode.
std::error_code make_user_folder(const std::filesystem::path &folder);

// The English words for a missing folder, for the line that says why
// nothing was kept: "neither XDG_CONFIG_HOME nor HOME names a usable folder".
const char *no_user_folder_reason(std::filesystem::path UserFolders::*which);

} // namespace toriv
