#!/bin/sh
# The real program under Xvfb with a window manager: it opens where ichi.txt
# says, and a close through the window manager writes the same file back.
#   e2e_position.sh PATH/TO/toriv
set -eu

program="$1"
work="$(mktemp -d)"
pids=""
cleanup() {
    for p in $pids; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log; do echo "--- $log"; cat "$log"; done >&2
    exit 1
}

# The program keeps its file beside itself: give it a folder of its own.
cp "$program" "$work/toriv"
printf '2000\r\n3000\r\n' > "$work/ichi.txt"
cp "$work/ichi.txt" "$work/expected.txt"

# Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids="$pids $!"
i=0
until [ -s "$work/display" ]; do
    i=$((i + 1)); [ $i -lt 300 ] || fail "Xvfb did not start"; sleep 0.1
done
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM || true
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids="$pids $!"
i=0
until wmctrl -m >/dev/null 2>&1; do
    i=$((i + 1)); [ $i -lt 300 ] || fail "openbox did not start"; sleep 0.1
done

"$work/toriv" >"$work/toriv.log" 2>&1 &
app=$!
pids="$pids $app"

title="Ｆ１ トリヴ ２００９"
client=""
i=0
while [ -z "$client" ]; do
    i=$((i + 1)); [ $i -lt 100 ] || fail "no window titled $title"
    client="$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1 || true)"
    [ -n "$client" ] || sleep 0.1
done

# The window manager puts the client inside its own frame window; the frame's
# top-left corner is the window's place.
frame="$(xwininfo -children -id "$client" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')"
x=""; y=""
i=0
while :; do
    geometry="$(xwininfo -id "$frame")"
    x="$(echo "$geometry" | sed -n 's/^ *Absolute upper-left X: *//p')"
    y="$(echo "$geometry" | sed -n 's/^ *Absolute upper-left Y: *//p')"
    [ "$x" = 200 ] && [ "$y" = 133 ] && break
    i=$((i + 1)); [ $i -lt 50 ] || fail "frame at $x,$y, expected 200,133 (3000/15, 2000/15)"
    sleep 0.1
done
echo "frame at $x,$y"

wmctrl -c "$title"
i=0
while kill -0 "$app" 2>/dev/null; do
    i=$((i + 1)); [ $i -lt 100 ] || fail "the program did not end after the close"
    sleep 0.1
done
wait "$app" || fail "the program ended with status $?"

cmp "$work/ichi.txt" "$work/expected.txt" || fail "ichi.txt is $(od -c "$work/ichi.txt" | head -n 2)"
echo "ichi.txt written back byte for byte"
