#!/bin/sh
# The real program under Xvfb with a window manager: it opens where ichi.txt
# says, and a close through the window manager writes the same file back; a
# close while maximised or minimised writes the place of the normal window.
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

# Polls a command until it succeeds, for at most $2 tenths of a second.
wait_for() {
    i=0
    until eval "$1"; do
        i=$((i + 1)); [ $i -lt "$2" ] || return 1
        sleep 0.1
    done
}

# The program keeps its file beside itself: give it a folder of its own.
cp "$program" "$work/toriv"

# Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids="$pids $!"
wait_for '[ -s "$work/display" ]' 300 || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM || true
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids="$pids $!"
wait_for 'wmctrl -m >/dev/null 2>&1' 300 || fail "openbox did not start"

title="Ｆ１ トリヴ ２００９"
app=""
client=""

start_program() {
    "$work/toriv" >"$work/toriv.log" 2>&1 &
    app=$!
    pids="$pids $app"
    client=""
    find_client() {
        client="$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1 || true)"
        [ -n "$client" ]
    }
    wait_for find_client 100 || fail "no window titled $title"
}

# The window manager puts the client inside its own frame window; the frame's
# top-left corner is the window's place.
frame_corner() {
    frame="$(xwininfo -children -id "$client" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')"
    geometry="$(xwininfo -id "$frame")"
    echo "$(echo "$geometry" | sed -n 's/^ *Absolute upper-left X: *//p'),$(echo "$geometry" | sed -n 's/^ *Absolute upper-left Y: *//p')"
}

close_program() {
    wmctrl -c "$title"
    wait_for '! kill -0 "$app" 2>/dev/null' 100 || fail "the program did not end after the close"
    wait "$app" || fail "the program ended with status $?"
}

# 1. Opens where the file says; closed unmoved, writes the same bytes back.
printf '2000\r\n3000\r\n' > "$work/ichi.txt"
cp "$work/ichi.txt" "$work/expected.txt"
start_program
wait_for '[ "$(frame_corner)" = 200,133 ]' 50 || fail "frame at $(frame_corner), expected 200,133 (3000/15, 2000/15)"
echo "frame at $(frame_corner)"
close_program
cmp "$work/ichi.txt" "$work/expected.txt" || fail "ichi.txt is $(od -c "$work/ichi.txt" | head -n 2)"
echo "ichi.txt written back byte for byte"

# 2. and 3. First start without a file, at the design place; closed while
# maximised or minimised, it writes where the normal window's frame stood.
for state in maximised minimised; do
    rm -f "$work/ichi.txt"
    start_program
    sleep 0.5 # let the window manager frame the window
    corner="$(frame_corner)"
    printf '%s\r\n%s\r\n' "$((${corner#*,} * 15))" "$((${corner%,*} * 15))" > "$work/expected.txt"
    if [ $state = maximised ]; then
        wmctrl -r "$title" -b add,maximized_vert,maximized_horz
        wait_for '[ "$(frame_corner)" != "$corner" ]' 50 || fail "the window did not maximise"
    else
        xdotool windowminimize "$client"
        wait_for 'xwininfo -id "$client" | grep -q IsUnMapped' 50 || fail "the window did not minimise"
    fi
    close_program
    cmp "$work/ichi.txt" "$work/expected.txt" ||
        fail "closed while $state from $corner: ichi.txt is $(od -c "$work/ichi.txt" | head -n 2)"
    echo "closed while $state: the normal place $corner written"
done
