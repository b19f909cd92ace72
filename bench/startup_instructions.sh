#!/bin/sh
# Instructions to the first paint (callgrind), which stay put on a shared
# machine where times do not: the calendar on a private Xvfb with no season
# file, then with every shipped season (the build's share/toriv/seasons, with
# their cache when the build makes one) at a new user's first start (an empty
# cache folder), warm (the cache that start wrote), and with a cache folder
# that cannot be made. Each start is dumped once its window has had time to
# paint (WAIT seconds, 25 by default); the program idles after that.
# Usage: bench/startup_instructions.sh [BUILD_DIR [WAIT]]
set -eu
cd "$(dirname "$0")/.."
. tests/lib/display.sh
build=${1:-build/release}
wait_seconds=${2:-25}
shipped=$(realpath "$build/share/toriv/seasons")

work=$(mktemp -d)
trap 'stop_displays; chmod -R u+w "$work"; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP PIPE
start_xvfb 1280x1024 || { cat "$work/xvfb.log" >&2; exit 1; }
mkdir -m 700 "$work/runtime"
mkdir -p "$work/bin" "$work/empty" "$work/shipped/toriv" "$work/home"
cp "$build/toriv" "$work/bin/toriv" # away from the seasons beside the build's copy
cp -r "$shipped" "$work/shipped/toriv/seasons"
chmod -R a-w "$work/shipped/toriv/seasons" # as a package installs them: the user cannot write them
: >"$work/no-cache" # a file, so no cache folder can be made under it

# count KEY LABEL DATA_DIR CACHE_DIR: one start under callgrind, its
# instructions.
count() {
    key=$1 label=$2
    shift 2
    env -i PATH=/usr/bin:/bin HOME="$work/home" DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$work/runtime" \
        LANG=C.UTF-8 XDG_DATA_HOME="$1" XDG_DATA_DIRS="$1" XDG_CACHE_HOME="$2" \
        valgrind --tool=callgrind --callgrind-out-file="$work/$key.out" "$work/bin/toriv" \
        >/dev/null 2>"$work/$key.err" &
    pid=$!
    sleep "$wait_seconds"
    callgrind_control -d "$pid" >/dev/null 2>&1
    sleep 2
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    printf '%-36s %s\n' "$label" "$(sed -n 's/^totals: //p' "$work/$key.out".* | tail -1)"
}
count none "no season file" "$work/empty" "$work/cache-none"
count first "shipped, a new user's first start" "$work/shipped" "$work/cache"
count warm "shipped, warm" "$work/shipped" "$work/cache"
count unusable "shipped, cache folder unusable" "$work/shipped" "$work/no-cache/x"
