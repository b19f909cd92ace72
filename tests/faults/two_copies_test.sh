#!/bin/sh
# two_copies_test.sh TORIV
# Two copies of the real program share one ichi.txt, each opened at its own
# place, and are closed through the window manager at the same moment: the
# file then holds one of the two places, whole, and both copies exit cleanly.
# Runs on a private Xvfb with openbox; the binary is copied into a temporary
# folder so that its ichi.txt stands there.
set -eu
toriv=$1
title='Ｆ１ トリヴ ２００９'
work=$(mktemp -d)
pids=""
cleanup() {
    for p in $pids; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids="$!"
read -r display <"$work/display"
export DISPLAY=":$display" XDG_RUNTIME_DIR="$work"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
openbox --sm-disable >/dev/null 2>&1 &
pids="$pids $!"

# wait_for SECONDS COMMAND...: retries COMMAND every 0.1 s until it succeeds.
wait_for() {
    n=$(($1 * 10)); shift
    until "$@" >/dev/null 2>&1; do
        n=$((n - 1))
        [ "$n" -gt 0 ] || { echo "timed out waiting for: $*"; cat "$work"/*.err 2>/dev/null; exit 1; }
        sleep 0.1
    done
}
windows() { [ "$(wmctrl -l | grep -c "$title")" -eq "$1" ]; }
wait_for 20 wmctrl -m
sleep 1 # openbox answers before it manages new windows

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
    wait_for 30 windows 1
    cp "$work/place_b" "$file"
    "$work/bin/toriv" 2>"$work/b.err" &
    b=$!
    wait_for 30 windows 2

    ids=$(wmctrl -l | grep "$title" | cut -d' ' -f1)
    for id in $ids; do wmctrl -i -c "$id" & done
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
