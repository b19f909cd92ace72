#!/bin/sh
# The real program under Xvfb with a window manager: it opens where ichi.txt
# says, and a close through the window manager writes the same file back; a
# close while maximised or minimised writes the place of the normal window;
# SIGTERM, SIGHUP and SIGINT end it as a close does, writing a moved
# window's new place. Windows are found by process id, so that any locale,
# C included, runs it.
#   e2e_position.sh PATH/TO/toriv
set -eu
. "$(dirname "$0")/lib/display.sh"

begin_program_test "$1"

start_xvfb 1280x1024 || fail "Xvfb did not start"
start_openbox || fail "openbox did not start"

client=""
find_client() {
    client="$(x_window_of "$app")"
    [ -n "$client" ]
}
# A script's background job starts with SIGINT ignored, and the program
# leaves an ignored signal ignored: give it the default back, as a terminal
# or a session does.
start_program() {
    env --default-signal=INT "$work/toriv" >"$work/toriv.log" 2>&1 &
    app=$!
    wait_for 100 find_client || fail "the program showed no window"
}

frame_corner() {
    x_frame_of "$client" | cut -d, -f1,2
}
corner_is() {
    [ "$(frame_corner)" = "$1" ]
}
corner_is_not() {
    [ "$(frame_corner)" != "$1" ]
}
ended() {
    ! kill -0 "$app" 2>/dev/null
}
minimised() {
    xwininfo -id "$client" | grep -q IsUnMapped
}
# The file a window whose frame stands at LEFT,TOP writes.
expect_place() {
    printf '%s\r\n%s\r\n' "$((${1#*,} * 15))" "$((${1%,*} * 15))" >"$work/expected.txt"
}

# ends_cleanly HOW: waits for the program to end after HOW, with status 0.
ends_cleanly() {
    wait_for 100 ended || fail "the program did not end after $1"
    wait "$app" || fail "the program ended with status $? after $1"
}

close_program() {
    wmctrl -i -c "$client"
    ends_cleanly "the close"
}

# 1. Opens where the file says; closed unmoved, writes the same bytes back.
printf '2000\r\n3000\r\n' >"$work/ichi.txt"
cp "$work/ichi.txt" "$work/expected.txt"
start_program
wait_for 50 corner_is 200,133 || fail "frame at $(frame_corner), expected 200,133 (3000/15, 2000/15)"
echo "frame at $(frame_corner)"
close_program
cmp "$work/ichi.txt" "$work/expected.txt" || fail "ichi.txt is $(od -c "$work/ichi.txt" | head -n 2)"
echo "ichi.txt written back byte for byte"

# 2. and 3. First start without a file, at the design place; closed while
# maximised or minimised, it writes where the normal window's frame stood.
for state in maximised minimised; do
    rm -f "$work/ichi.txt"
    start_program
    wait_for 50 x_frame_settled "$client" || fail "the frame does not settle: $x_frame"
    corner="$(frame_corner)"
    expect_place "$corner"
    if [ $state = maximised ]; then
        wmctrl -i -r "$client" -b add,maximized_vert,maximized_horz
        wait_for 50 corner_is_not "$corner" || fail "the window did not maximise"
    else
        xdotool windowminimize "$client"
        wait_for 50 minimised || fail "the window did not minimise"
    fi
    close_program
    cmp "$work/ichi.txt" "$work/expected.txt" ||
        fail "closed while $state from $corner: ichi.txt is $(od -c "$work/ichi.txt" | head -n 2)"
    echo "closed while $state: the normal place $corner written"
done

# 4. What a session sends its programs at logout, and kill's default: each
# ends the program as a close does, with the place it was moved to.
# signal  where the frame is moved to
for case in TERM:300,200 HUP:420,310 INT:150,260; do
    signal=${case%%:*}
    target=${case#*:}
    printf '2000\r\n3000\r\n' >"$work/ichi.txt"
    start_program
    wait_for 50 corner_is 200,133 || fail "SIG$signal: frame at $(frame_corner), expected 200,133"
    wmctrl -i -r "$client" -e "0,${target%,*},${target#*,},-1,-1"
    wait_for 50 corner_is "$target" || fail "SIG$signal: the window did not move to $target: $(frame_corner)"
    expect_place "$target"
    kill -s "$signal" "$app"
    ends_cleanly "SIG$signal"
    cmp "$work/ichi.txt" "$work/expected.txt" ||
        fail "SIG$signal after a move to $target: ichi.txt is $(od -c "$work/ichi.txt" | head -n 2)"
    echo "SIG$signal: the new place $target written"
done
