#!/bin/sh
# The real program where no X server is at hand.
# 1. Natively on a headless Wayland compositor, where a window can neither
#    learn nor choose its place: the stored place survives the run byte for
#    byte.
# 2. With no display at all, or none answering: one line on stderr that
#    names what is missing, and status 1, not an abort.
#   e2e_wayland.sh PATH/TO/toriv
set -eu
. "$(dirname "$0")/lib/display.sh"

begin_program_test "$1"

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
    [ "$status" -eq 1 ] || fail "$what: status $status, expected 1; stderr: $(cat "$work/err")"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: stderr is not one line: $(cat "$work/err")"
    grep -q "^toriv: .*$words" "$work/err" || fail "$what: stderr does not say '$words': $(cat "$work/err")"
    [ ! -e "$work/ichi.txt" ] || fail "$what: a place was written"
    echo "$what: $(cat "$work/err")"
done <<'END'
-|-|neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set
:9999|-|no X server answers at DISPLAY=:9999
-|no-such-compositor|WAYLAND_DISPLAY=no-such-compositor
:9999|no-such-compositor|DISPLAY=:9999.*WAYLAND_DISPLAY=no-such-compositor
END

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
ended() {
    ! kill -0 "$app" 2>/dev/null
}
wait_for 100 ended || fail "the program did not end after SIGTERM"
wait "$app" || { status=$?; grep -v "^\[" "$work/protocol" >&2 || true; fail "the program ended with status $status after SIGTERM"; }
cmp "$work/ichi.txt" "$work/stored.txt" ||
    fail "a native Wayland run changed the stored place: $(od -c "$work/ichi.txt" | head -n 2)"
echo "native Wayland run: the stored place kept byte for byte"
