#!/bin/sh
# Whole-process start-up and peak memory of the calendar against its floor,
# a bare Qt Widgets window with the same widgets, on a private Xvfb with no
# window manager, with no season file: the calendar runs from a copy in a
# folder of its own (away from the seasons the build puts beside it), with a
# home and data folders of its own that hold none. Usage: bench/startup.sh
# [BUILD_DIR] [startup_bench options] (default build/release; see
# bench/README.md).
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
mkdir -p "$work/bin" "$work/home" "$work/empty"
cp "$build/toriv" "$work/bin/toriv"
HOME="$work/home" XDG_DATA_HOME="$work/empty" XDG_DATA_DIRS="$work/empty" XDG_CONFIG_HOME="$work/home/config"
XDG_CACHE_HOME="$work/home/cache"
export HOME XDG_DATA_HOME XDG_DATA_DIRS XDG_CONFIG_HOME XDG_CACHE_HOME

"$build/bench/startup_bench" "$@" "$work/bin/toriv" "$build/bench/bare_window"
