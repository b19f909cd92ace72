#!/bin/sh
# Set-up, build, and the calendar on screen. Without a display, a picture of
# today's window instead.
set -eu
cd "$(dirname "$0")/.."

scripts/setup.sh run
cmake --preset run
cmake --build --preset run

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    png="$(pwd)/build/run/toriv-today.png"
    build/run/toriv-snapshot --png "$png" 2>/dev/null
    echo "No display to show the window on; wrote a picture of today's window to $png"
    exit 0
fi
exec build/run/toriv
