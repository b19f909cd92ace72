#!/bin/sh
# The window as a screen reader meets it, through AT-SPI: a private D-Bus
# session with its own accessibility bus, a private Xvfb, the window on a
# fixed day, and atspi_check.py reading and acting on it.
#
#   atspi_test.sh FIXED_DATE_WINDOW
set -eu
window=$1
here=$(cd "$(dirname "$0")" && pwd)

# Everything below runs inside a D-Bus session of its own.
if [ -z "${TORIV_ATSPI_INNER:-}" ]; then
    TORIV_ATSPI_INNER=1 exec dbus-run-session -- sh "$0" "$@"
fi
. "$here/../lib/display.sh"
pids=
work=
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    for pid in $pids; do wait "$pid" 2>/dev/null || true; done
    stop_displays
    [ -z "$work" ] || rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP PIPE
work=$(mktemp -d)
# The buses, caches and settings of this run stay in its own folder.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export GSETTINGS_BACKEND=memory
# The bus launcher finds its settings' schemas there; the window it checks
# reads no season files.
export XDG_DATA_DIRS="$system_data_dirs"

start_xvfb 640x480 || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
pids="$pids $!"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$window" 2009-05-09 "$work/ichi.txt" >"$work/window.log" 2>&1 &
pids="$pids $!"

status=0
/usr/bin/python3 "$here/atspi_check.py" "$work/ichi.txt" || status=$?
if [ "$status" -ne 0 ]; then
    for log in xvfb bus window; do
        echo "--- $log log" >&2
        cat "$work/$log.log" >&2
    done
fi
exit "$status"
