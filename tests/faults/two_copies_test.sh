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
begin_program_test "$1"
a=""
b=""
trap 'kill $a $b 2>/dev/null || true; stop_displays; rm -rf "$work"' EXIT
start_xvfb 1280x1024 || fail "Xvfb did not start"
start_openbox || fail "openbox did not start"
export XDG_RUNTIME_DIR="$work"

window_a=""
window_b=""
shown_a() { window_a=$(x_window_of "$a"); [ -n "$window_a" ]; }
shown_b() { window_b=$(x_window_of "$b"); [ -n "$window_b" ]; }

printf '1500\r\n3000\r\n' >"$work/place_a"
printf '4500\r\n6000\r\n' >"$work/place_b"
mkdir "$work/bin"
mv "$work/toriv" "$work/bin/toriv"
file="$work/bin/ichi.txt"

for round in 1 2 3; do
    # Each copy reads its own place at start and, not moved, writes it back.
    cp "$work/place_a" "$file"
    "$work/bin/toriv" 2>"$work/a.log" &
    a=$!
    wait_for 300 shown_a || fail "round $round: the first window did not show"
    cp "$work/place_b" "$file"
    "$work/bin/toriv" 2>"$work/b.log" &
    b=$!
    wait_for 300 shown_b || fail "round $round: the second window did not show"
    # The window manager closes only the windows it has framed.
    wait_for 50 x_frame_settled "$window_a" || fail "round $round: the first window was not framed"
    wait_for 50 x_frame_settled "$window_b" || fail "round $round: the second window was not framed"

    for id in "$window_a" "$window_b"; do wmctrl -i -c "$id" & done
    status=0
    wait "$a" || status=$?
    [ "$status" -eq 0 ] || fail "round $round: the first copy exited with $status"
    wait "$b" || status=$?
    [ "$status" -eq 0 ] || fail "round $round: the second copy exited with $status"

    if ! cmp -s "$file" "$work/place_a" && ! cmp -s "$file" "$work/place_b"; then
        fail "round $round: ichi.txt holds neither place: $(od -c "$file")"
    fi
    left=$(ls -A "$work/bin" | grep -v -x -e toriv -e ichi.txt || true)
    [ -z "$left" ] || fail "round $round: left beside the file: $left"
    echo "round $round: ichi.txt holds $(tr -d '\r' <"$file" | tr '\n' ' ')"
done
