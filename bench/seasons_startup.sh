#!/bin/sh
# Start-up of the calendar with season files against start-up without, on a
# private Xvfb with no window manager (see bench/README.md):
#   1. no season file: this build against OTHER_TORIV (an earlier build),
#      when given;
#   2. five full seasons (2022-2026, UTC and TZID shapes by turns) with the
#      cache warm, against none;
#   3. the same five with no cache to help, as at the first start after a
#      change, against none;
#   4. and 5. the same two with every shipped season (the build's copy of
#      data/seasons/ with their cache, as the package installs them in
#      /usr/share/toriv/seasons/): a new user's first start is the one with
#      no cache of the user's own.
# The program runs from a copy in a folder of its own, so that the seasons
# the build puts beside it count only where asked.
# Usage: bench/seasons_startup.sh [BUILD_DIR [OTHER_TORIV]] [-- startup_bench options]
set -eu
cd "$(dirname "$0")/.."
. tests/lib/display.sh
build=build/release
other=""
if [ $# -gt 0 ] && [ "$1" != "--" ]; then build=$1; shift; fi
if [ $# -gt 0 ] && [ "$1" != "--" ]; then other=$(realpath "$1"); shift; fi
[ $# -gt 0 ] && [ "$1" = "--" ] && shift
shipped=$(realpath "$build/share/toriv/seasons") # with their cache, where the build makes one

work=$(mktemp -d)
trap 'stop_displays; chmod -R u+w "$work"; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP PIPE

start_xvfb 1280x1024 || { cat "$work/xvfb.log" >&2; exit 1; }
XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
mkdir -p "$work/empty" "$work/five/toriv/seasons" "$work/cache" "$work/cache-shipped" "$work/bin" "$work/shipped/toriv"
cp "$build/toriv" "$work/bin/toriv"
toriv="$work/bin/toriv"
"$build/bench/season_file_bench" --write-seasons "$work/five/toriv/seasons"
cp -r "$shipped" "$work/shipped/toriv/seasons"
chmod -R a-w "$work/shipped/toriv/seasons" # as a package installs them: the user cannot write them
: >"$work/no-cache" # a file, so no cache folder can be made under it

# One start of a program with its own season folders and cache, as one
# command for startup_bench; exec keeps the process startup_bench watches.
wrap() {
    printf '#!/bin/sh\nXDG_DATA_HOME=%s XDG_DATA_DIRS=%s XDG_CACHE_HOME=%s exec %s\n' "$2" "$2" "$3" "$4" \
        >"$work/$1"
    chmod +x "$work/$1"
}
wrap none "$work/empty" "$work/cache" "$toriv"
wrap five-warm "$work/five" "$work/cache" "$toriv"
wrap five-cold "$work/five" "$work/no-cache/x" "$toriv"
wrap shipped-warm "$work/shipped" "$work/cache-shipped" "$toriv"
wrap shipped-cold "$work/shipped" "$work/no-cache/x" "$toriv"
for warm in five-warm shipped-warm; do
    "$work/$warm" 2>/dev/null & pid=$!
    sleep 3
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
done
for cache in cache cache-shipped; do
    [ -s "$work/$cache/toriv/seasons.cache" ] || { echo "the cache was not written" >&2; exit 1; }
done

bench="$build/bench/startup_bench"
if [ -n "$other" ]; then
    wrap other "$work/empty" "$work/cache" "$other"
    echo "== no season file: this build (A) against $other (B)"
    "$bench" "$@" "$work/none" "$work/other"
fi
echo "== five seasons, cache warm (A) against none (B)"
"$bench" "$@" "$work/five-warm" "$work/none"
echo "== five seasons, no cache: the first start after a change (A) against none (B)"
"$bench" "$@" "$work/five-cold" "$work/none"
echo "== every shipped season, cache warm (A) against none (B)"
"$bench" "$@" "$work/shipped-warm" "$work/none"
echo "== every shipped season, no cache: a new user's first start (A) against none (B)"
"$bench" "$@" "$work/shipped-cold" "$work/none"
