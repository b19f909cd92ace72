// Where another program of the calendar is, for the one running: beside it
// (the build tree, where every program is built into one folder), else
// where the install put it as seen from the running program's folder (the
// package under whatever prefix, a copied tree), else where the install was
// to put it. A program is taken where it can be run.
//
// Example: /usr/bin/toriv asks calendar_program("toriv-fetch",
// "../libexec/toriv/toriv-fetch", "/usr/local/libexec/toriv/toriv-fetch")
// and, with no /usr/bin/toriv-fetch, gets /usr/libexec/toriv/toriv-fetch;
// build/dev/toriv gets build/dev/toriv-fetch.
#pragma once

#include <filesystem>
#include <string_view>

namespace toriv {

std::filesystem::path calendar_program(std::string_view name, const std::filesystem::path &from_own_folder,
                                       const std::filesystem::path &installed);

} // namespace toriv
