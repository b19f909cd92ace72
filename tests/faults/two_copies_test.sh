#!/bin/sh
# two_copies_test.sh TORIV
# Two copies of the real program share one ichi.txt, each opened at its own
# place, and are closed through the window manager at the same moment: the
# file then holds one of the two places, whole, and both copies exit cleanly.
# Runs on a private Xvfb with openbox; the binary is copied into a temporary
# folder so that its ichi.txt stands there. Windows are found by process id,
# so that any locale runs it.
set -eu
. "$(dirname "$0")/../lib/display.sh"
toriv=$1
work=$(mktemp -d)
a=""
b=""
trap 'kill $a $b 2>/dev/null || true; stop_displays; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP PIPE

timed_out() {
    echo "timed out waiting for: $*"
    cat "$work"/*.err 2>/dev/null
    exit 1
}
start_xvfb 1280x1024 || timed_out Xvfb
start_openbox || timed_out openbox
export XDG_RUNTIME_DIR="$work"
sleep 1 # openbox answers before it manages new windows

window_a=""
window_b=""
shown_a() { window_a=$(x_window_of "$a"); [ -n "$window_a" ]; }
shown_b() { window_b=$(x_window_of "$b"); [ -n "$window_b" ]; }

printf '1500\r\n3000\r\n' >"$work/place_a"
printf '4500\r\n6000\r\n' >"$work/place_b"
mkdir "$work/bin"
cp "$toriv" "$work/bin/toriv"
file="$work/bin/ichi.txt"

for round in 1 2 3; do
    # Each copy reads its own place at start and, not moved, writes it back.
    cp "$work/place_a" "$file"
    "$work/bin/toriv" 2>"$work/a.err" &
    a=$!
    wait_for 300 shown_a || timed_out "the first window"
    cp "$work/place_b" "$file"
    "$work/bin/toriv" 2>"$work/b.err" &
    b=$!
    wait_for 300 shown_b || timed_out "the second window"

    for id in "$window_a" "$window_b"; do wmctrl -i -c "$id" & done
    status=0
    wait "$a" || status=$?
    [ "$status" -eq 0 ] || { echo "round $round: first copy exited with $status"; cat "$work/a.err"; exit 1; }
    wait "$b" || status=$?
    [ "$status" -eq 0 ] || { echo "round $round: second copy exited with $status"; cat "$work/b.err"; exit 1; }

    if ! cmp -s "$file" "$work/place_a" && ! cmp -s "$file" "$work/place_b"; then
        echo "round $round: ichi.txt holds neither place:"; od -c "$file"; exit 1
    fi
    left=$(ls -A "$work/bin" | grep -v -x -e toriv -e ichi.txt || true)
    [ -z "$left" ] || { echo "round $round: left beside the file: $left"; exit 1; }
    echo "round $round: ichi.txt holds $(tr -d '\r' <"$file" | tr '\n' ' ')"
done
