// "toriv --reminders [VALUE]" and "toriv --next [--json]": the reminders
// turned on and off without a settings window, and the next session for
// scripts and status bars. Both run before any display is opened.
//
// On writes the autostart entry, then the settings, and starts the companion
// toriv-remind at once; off removes the entry, and the running companion,
// which watches the entry, ends. Each prints the state in one line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace toriv {

// The companion: beside the running program (the build tree), else where the
// package installs it.
std::filesystem::path companion_program();

// The exit status: 0 done, 1 a file or the companion failed (said on
// stderr, nothing half done), usage_error_status for a bad value (said by
// the caller).
int switch_reminders(const std::optional<std::string> &value);

// 0 with the line (or the JSON array) printed, 1 when no later session is
// known.
int print_next_sessions(bool json);

} // namespace toriv
