#!/bin/sh
# Whole-process start-up and peak memory of the calendar against its floor,
# a bare Qt Widgets window with the same widgets, on a private Xvfb with no
# window manager. Usage: bench/startup.sh [BUILD_DIR] [startup_bench options]
# (default build/release; see bench/README.md).
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/release}
[ $# -gt 0 ] && shift

# Xvfb picks a free display number and writes it to the pipe.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$fifo" "${XDG_RUNTIME_DIR:-}"' EXIT INT TERM
read -r display <"$fifo"
export DISPLAY=":$display"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR

"$build/bench/startup_bench" "$@" "$build/toriv" "$build/bench/bare_window"
