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
    # Qt's notes about the offscreen platform are noise here, unless the
    # picture could not be made: then they are part of the reason.
    if ! said="$(build/run/toriv-snapshot --png "$png" 2>&1 >/dev/null)"; then
        printf '%s\n' "$said" >&2
        echo "run: no display to show the window on, and the picture of it could not be made (above)" >&2
        exit 1
    fi
    echo "No display to show the window on; wrote a picture of today's window to $png"
    exit 0
fi
exec build/run/toriv
