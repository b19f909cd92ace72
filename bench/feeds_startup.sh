#!/bin/sh
# Start-up of the calendar with a subscription that is due and whose server
# never answers, against the same build with no subscription, on a private
# Xvfb with no window manager (see bench/README.md). Both sides hold the
# same season file; on side A it is a feed's copy, and the feed's server
# accepts connections and never says a word, so every start runs
# toriv-fetch after its first paint and that run waits out its deadline.
# Usage: bench/feeds_startup.sh [BUILD_DIR] [-- startup_bench options]
set -eu
cd "$(dirname "$0")/.."
. tests/lib/display.sh
build=build/release
if [ $# -gt 0 ] && [ "$1" != "--" ]; then build=$1; shift; fi
[ $# -gt 0 ] && [ "$1" = "--" ] && shift
toriv=$(realpath "$build/toriv")

work=$(mktemp -d)
server=""
trap '[ -z "$server" ] || kill "$server" 2>/dev/null; stop_displays; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP PIPE

start_xvfb 1280x1024 || { cat "$work/xvfb.log" >&2; exit 1; }
XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR

# A server that accepts and never answers.
python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(256)
print(s.getsockname()[1], flush=True)
held = []
while True:
    held.append(s.accept()[0])
' >"$work/port" &
server=$!
while [ ! -s "$work/port" ]; do sleep 0.1; done
url="https://127.0.0.1:$(cat "$work/port")/f1.ics"

for side in feed none; do
    mkdir -p "$work/$side/data/toriv/seasons" "$work/$side/config/toriv" "$work/$side/cache"
done
copy=$("$build/toriv" --help >/dev/null && python3 -c '
import sys
h = 0xcbf29ce484222325
for b in sys.argv[1].encode():
    h = ((h ^ b) * 0x100000001b3) & 0xffffffffffffffff
print("feed-%016x.ics" % h)' "$url")
cp tests/season_files/utc_2026.ics "$work/feed/data/toriv/seasons/$copy"
cp tests/season_files/utc_2026.ics "$work/none/data/toriv/seasons/2026.ics"
printf 'toriv feeds 1\n%s\t%s\t1\t1\t0\t0\t\t\n' "$url" "$copy" >"$work/feed/config/toriv/feeds.txt"
chmod 600 "$work/feed/config/toriv/feeds.txt"
"$build/toriv" --help >/dev/null
XDG_CONFIG_HOME="$work/feed/config" XDG_DATA_HOME="$work/feed/data" "$build/toriv" --subscriptions |
    grep -q "$(echo "$url" | cut -d/ -f3)" || { echo "the subscription is not listed" >&2; exit 1; }

# One start of a program with its own folders, as one command for
# startup_bench; exec keeps the process startup_bench watches.
wrap() {
    printf '#!/bin/sh\nXDG_CONFIG_HOME=%s XDG_DATA_HOME=%s XDG_DATA_DIRS=%s XDG_CACHE_HOME=%s exec %s\n' \
        "$work/$1/config" "$work/$1/data" "$work/$1/data" "$work/$1/cache" "$toriv" >"$work/$1.sh"
    chmod +x "$work/$1.sh"
}
wrap feed
wrap none
echo "== a due subscription, its server silent (A) against none (B)"
"$build/bench/startup_bench" "$@" "$work/feed.sh" "$work/none.sh"
# The fetches started meanwhile wait out their deadline; none outlives it.
