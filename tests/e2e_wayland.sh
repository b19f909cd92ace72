#!/bin/sh
# The real program where no X server is at hand.
# 1. On every platform but X11, where a window can neither learn nor choose
#    its place (natively on a headless Wayland compositor, and on Qt's
#    platforms without a desktop): the stored place survives the run byte
#    for byte.
# 2. With no display at all, none answering, or one that refuses the
#    program: Qt's own reason, then one line on stderr that names what is
#    missing, and status 1, not an abort. A fatal warning still shows what
#    Qt said before it aborts.
#   e2e_wayland.sh PATH/TO/toriv
set -eu
. "$(dirname "$0")/lib/display.sh"

begin_program_test "$1"
# Under AddressSanitizer, a leak's whole stack rather than the frames the
# fast unwinder reaches: Mesa's EGL driver, which Qt's Wayland client loads
# and unloads, leaks at start, and only the whole stack names the library
# that the sanitizers' suppressions list (tests/sanitizers/lsan.supp).
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"

# no_display_said WHAT STATUS WORDS: status 1, and stderr ends with the one
# summary line, which says WORDS, after what Qt said; no place written.
no_display_said() {
    [ "$2" -eq 1 ] || fail "$1: status $2, expected 1; stderr: $(cat "$work/err")"
    [ "$(grep -c '^toriv: ' "$work/err")" -eq 1 ] || fail "$1: not one summary line: $(cat "$work/err")"
    tail -n 1 "$work/err" | grep -q "^toriv: .*$3" || fail "$1: the last line does not say '$3': $(cat "$work/err")"
    [ ! -e "$work/ichi.txt" ] || fail "$1: a place was written"
    echo "$1: $(tail -n 1 "$work/err")"
}

# 2. No display: each way of lacking one, and the words the line must hold.
# DISPLAY  WAYLAND_DISPLAY  (- for unset)  expected words
unset QT_QPA_PLATFORM XDG_SESSION_TYPE || true
while IFS='|' read -r x11 wayland words; do
    set -- env -u DISPLAY -u WAYLAND_DISPLAY
    [ "$x11" = - ] || set -- "$@" DISPLAY="$x11"
    [ "$wayland" = - ] || set -- "$@" WAYLAND_DISPLAY="$wayland"
    status=0
    XDG_RUNTIME_DIR="$work" "$@" "$work/toriv" >"$work/out" 2>"$work/err" || status=$?
    what="DISPLAY=$x11 WAYLAND_DISPLAY=$wayland"
    no_display_said "$what" "$status" "$words"
done <<'END'
-|-|neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set
:9999|-|the X server at DISPLAY=:9999 did not answer
-|no-such-compositor|WAYLAND_DISPLAY=no-such-compositor
:9999|no-such-compositor|DISPLAY=:9999.*WAYLAND_DISPLAY=no-such-compositor
END

# An X server that answers but refuses a program without its cookie: Qt's
# reason, and no claim that nothing answers.
: >"$work/server.auth"
xauth -q -f "$work/server.auth" add :0 . "$(mcookie)"
: >"$work/no-cookie.auth"
start_xvfb 640x480 -auth "$work/server.auth" || fail "Xvfb did not start"
status=0
XAUTHORITY="$work/no-cookie.auth" "$work/toriv" >"$work/out" 2>"$work/err" || status=$?
no_display_said "DISPLAY=$DISPLAY without its cookie" "$status" "the X server at DISPLAY=$DISPLAY did not answer or let"
grep -q "could not connect to display" "$work/err" || fail "Qt's reason is missing: $(cat "$work/err")"
# A warning made fatal aborts before any summary; what Qt said still shows.
# (A UTF-8 locale, or Qt 6.8's warning about a missing one comes first.)
status=0
XAUTHORITY="$work/no-cookie.auth" QT_FATAL_WARNINGS=1 LC_ALL=C.UTF-8 "$work/toriv" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -ne 0 ] || fail "QT_FATAL_WARNINGS=1 without the cookie: status 0"
grep -q "could not connect to display" "$work/err" ||
    fail "QT_FATAL_WARNINGS=1 without the cookie: Qt's warning is missing: $(cat "$work/err")"
echo "QT_FATAL_WARNINGS=1 without the cookie: status $status, $(head -n 1 "$work/err")"
stop_displays
unset DISPLAY

# 1. Qt's platforms without a desktop run without any display, and end on
# SIGTERM as on a logout; the handler is in place once SIGTERM is caught.
caught_term() {
    sigcgt="$(awk '/^SigCgt:/ { print $2 }' "/proc/$app/status" 2>/dev/null)"
    [ -n "$sigcgt" ] && [ $((0x$sigcgt & 0x4000)) -ne 0 ]
}
ended() {
    ! kill -0 "$app" 2>/dev/null
}
for platform in minimal offscreen; do
    printf '2000.5\r\n3000\r\n' >"$work/ichi.txt"
    cp "$work/ichi.txt" "$work/stored.txt"
    QT_QPA_PLATFORM=$platform "$work/toriv" >"$work/toriv.log" 2>&1 &
    app=$!
    wait_for 100 caught_term || fail "$platform: the program never set up its signal handler"
    kill -s TERM "$app"
    wait_for 100 ended || fail "$platform: the program did not end after SIGTERM"
    wait "$app" || fail "$platform: the program ended with status $? after SIGTERM"
    cmp "$work/ichi.txt" "$work/stored.txt" ||
        fail "$platform: a place was made up: $(od -c "$work/ichi.txt" | head -n 2)"
    echo "QT_QPA_PLATFORM=$platform: the stored place kept byte for byte"
done

# 1. A native run on the compositor, ended by a signal, as weston cannot
# close a client's window itself.
start_weston || fail "weston did not start"
printf '2000\r\n3000\r\n' >"$work/ichi.txt"
cp "$work/ichi.txt" "$work/stored.txt"
WAYLAND_DEBUG=client "$work/toriv" >"$work/toriv.log" 2>"$work/protocol" &
app=$!
native() {
    grep -q libqwayland "/proc/$app/maps"
}
wait_for 100 native || fail "the program does not run through Qt's Wayland plugin"
# The window is up once its first picture has been handed to the compositor,
# from the event loop.
drawn() {
    grep -q 'wl_surface[@#][0-9]*\.commit' "$work/protocol"
}
wait_for 100 drawn || fail "the program never drew its window"
kill -s TERM "$app"
wait_for 100 ended || fail "the program did not end after SIGTERM"
wait "$app" || { status=$?; grep -v "^\[" "$work/protocol" >&2 || true; fail "the program ended with status $status after SIGTERM"; }
cmp "$work/ichi.txt" "$work/stored.txt" ||
    fail "a native Wayland run changed the stored place: $(od -c "$work/ichi.txt" | head -n 2)"
echo "native Wayland run: the stored place kept byte for byte"
