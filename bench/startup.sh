#!/bin/sh
# Whole-process start-up and peak memory of the calendar against its floor,
# a bare Qt Widgets window with the same widgets, on a private Xvfb with no
# window manager. Usage: bench/startup.sh [BUILD_DIR] [startup_bench options]
# (default build/release; see bench/README.md).
set -eu
cd "$(dirname "$0")/.."
. tests/lib/display.sh
build=${1:-build/release}
[ $# -gt 0 ] && shift

# Everything this script makes lies in one folder of its own, made before
# the clean-up that deletes it is armed.
work=$(mktemp -d)
trap 'stop_displays; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP PIPE

start_xvfb 1280x1024 || { cat "$work/xvfb.log" >&2; exit 1; }
XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR

"$build/bench/startup_bench" "$@" "$build/toriv" "$build/bench/bare_window"
