# Private displays for the scripts that run the real program: an Xvfb, a
# window manager on it, or a headless Wayland compositor. Sourced, not run:
#
#   . "$(dirname "$0")/lib/display.sh"
#   work=$(mktemp -d)
#   trap 'stop_displays; rm -rf "$work"' EXIT
#   trap 'exit 1' INT TERM HUP PIPE
#   start_xvfb 1280x1024 || fail "..."
#   start_openbox || fail "..."
#
# $work is the caller's own temporary folder: everything started here writes
# its logs and sockets inside it, and stop_displays ends exactly the
# processes started here, by their ids.

display_pids=""

# begin_program_test PROGRAM: for a test of the real program. Makes $work,
# the test's own temporary folder, with a copy of PROGRAM as $work/toriv (the
# program keeps its file beside itself); at exit the program under test
# ($app), everything start_* started and $work go. fail MESSAGE then ends
# the test, showing every log in $work.
begin_program_test() {
    work="$(mktemp -d)"
    app=""
    trap 'kill "$app" 2>/dev/null || true; stop_displays; rm -rf "$work"' EXIT
    trap 'exit 1' INT TERM HUP PIPE
    cp "$1" "$work/toriv"
}

fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log; do echo "--- $log"; cat "$log"; done >&2
    exit 1
}

# wait_for TENTHS COMMAND [ARGUMENT...]: runs the command (a program or a
# shell function) every tenth of a second until it succeeds; fails after
# TENTHS tries.
wait_for() {
    wait_for_tries=$1
    shift
    until "$@"; do
        wait_for_tries=$((wait_for_tries - 1))
        [ "$wait_for_tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# Xvfb writes its display number, then a line end, once it accepts clients.
display_number_written() {
    [ "$(wc -l <"$work/xvfb.display")" -ge 1 ]
}

# start_xvfb [WIDTHxHEIGHT [XVFB ARGUMENT...]]: an Xvfb at 96 dpi on a
# display number it finds free itself, which never resets (a reset refuses
# clients for a moment when the last one leaves, e.g. the accessibility bus's
# launcher); exports DISPLAY and leaves no Wayland or Qt platform choice in
# the environment, so that Qt runs through X.
start_xvfb() {
    xvfb_size="${1:-1280x1024}"
    [ "$#" -eq 0 ] || shift
    : >"$work/xvfb.display"
    Xvfb -displayfd 3 -screen 0 "${xvfb_size}x24" -dpi 96 -nolisten tcp -noreset "$@" \
        3>"$work/xvfb.display" >"$work/xvfb.log" 2>&1 &
    display_pids="$display_pids $!"
    wait_for 300 display_number_written || return 1
    DISPLAY=":$(head -n 1 "$work/xvfb.display")"
    export DISPLAY
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE || true
}

window_manager_answers() {
    wmctrl -m >/dev/null 2>&1
}

# The desktop's own programs find their themes and data where the system
# keeps them, although the tests keep the program under test away from the
# machine's season files (XDG_DATA_DIRS, see cmake/TorivTest.cmake).
system_data_dirs="/usr/local/share:/usr/share"

# start_openbox: the window manager that frames and moves the windows.
start_openbox() {
    XDG_DATA_DIRS="$system_data_dirs" openbox --sm-disable >"$work/openbox.log" 2>&1 &
    display_pids="$display_pids $!"
    wait_for 300 window_manager_answers
}

weston_socket_made() {
    [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ]
}

# start_weston: a headless Wayland compositor with a runtime folder of its
# own inside $work; exports XDG_RUNTIME_DIR and WAYLAND_DISPLAY and leaves no
# X display in the environment.
start_weston() {
    XDG_RUNTIME_DIR="$work/runtime"
    WAYLAND_DISPLAY=wayland-test
    export XDG_RUNTIME_DIR WAYLAND_DISPLAY
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    XDG_DATA_DIRS="$system_data_dirs" weston --backend=headless-backend.so --socket="$WAYLAND_DISPLAY" --idle-time=0 \
        >"$work/weston.log" 2>&1 &
    display_pids="$display_pids $!"
    unset DISPLAY QT_QPA_PLATFORM || true
    wait_for 300 weston_socket_made
}

# Ends what start_* started, newest first.
stop_displays() {
    stopping=""
    for display_pid in $display_pids; do
        stopping="$display_pid $stopping"
    done
    for display_pid in $stopping; do
        kill "$display_pid" 2>/dev/null || true
        wait "$display_pid" 2>/dev/null || true
    done
    display_pids=""
}

# x_window_of PID: the id of the visible window of a running program, looked
# up by its process id (a title would need a locale that can spell it).
x_window_of() {
    xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1
}

# x_frame_settled WINDOW: true once the window manager has framed the
# window and the frame stands still, two looks a tenth of a second apart
# agreeing; the frame is then in $x_frame ("LEFT,TOP,WIDTH,HEIGHT").
x_frame_settled() {
    xwininfo -children -id "$1" 2>/dev/null | awk '
        /Root window id:/ { root = $4 }
        /Parent window id:/ { parent = $4 }
        END { exit !(parent != "" && parent != root) }' || return 1
    x_frame_before="$(x_frame_of "$1")"
    sleep 0.1
    x_frame="$(x_frame_of "$1")"
    [ "$x_frame_before" = "$x_frame" ]
}

# x_frame_of WINDOW: "LEFT,TOP,WIDTH,HEIGHT" of the frame the window manager
# put around a client window; the frame's corner is the window's place.
x_frame_of() {
    x_frame=$(xwininfo -children -id "$1" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    xwininfo -id "$x_frame" | awk -F: '
        /Absolute upper-left X/ { x = $2 + 0 }
        /Absolute upper-left Y/ { y = $2 + 0 }
        /^ *Width/ { w = $2 + 0 }
        /^ *Height/ { h = $2 + 0 }
        END { print x "," y "," w "," h }'
}
