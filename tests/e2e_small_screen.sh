#!/bin/sh
# The real program on screens smaller than its design place needs, under
# Xvfb with a window manager and no stored place: the whole frame lies on
# the screen, moved from the design place no further than it must be, and
# where the screen is smaller than the window its top-left corner is the
# screen's. A stored place whose title bar lies on the screen is kept.
#   e2e_small_screen.sh PATH/TO/toriv
set -eu
. "$(dirname "$0")/lib/display.sh"

begin_program_test "$1"

client=""
find_client() {
    client="$(x_window_of "$app")"
    [ -n "$client" ]
}
ended() {
    ! kill -0 "$app" 2>/dev/null
}

# screen    stored place (top,left in twips; - for none)    what must hold
for case in 400x330:-:fits 240x200:-:corner 400x330:750,1500:kept; do
    screen=${case%%:*}
    rest=${case#*:}
    stored=${rest%%:*}
    expect=${rest#*:}
    width=${screen%x*}
    height=${screen#*x}

    start_xvfb "$screen" || fail "Xvfb did not start"
    start_openbox || fail "openbox did not start"
    rm -f "$work/ichi.txt"
    [ "$stored" = - ] || printf '%s\r\n%s\r\n' "${stored%,*}" "${stored#*,}" >"$work/ichi.txt"
    "$work/toriv" >"$work/toriv.log" 2>&1 &
    app=$!
    wait_for 100 find_client || fail "$screen: the program showed no window"
    sleep 0.3 # the window manager frames the window, then the program may move it once
    wait_for 50 x_frame_settled "$client" || fail "$screen: the frame does not settle: $x_frame"
    frame="$x_frame"

    IFS=, read -r x y w h <<END
$frame
END
    case $expect in
    fits)
        [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$width" ] && [ $((y + h)) -le "$height" ] ||
            fail "$screen: frame $frame does not lie on the screen"
        # Moved just enough: against the right and bottom edges it had
        # crossed, not further.
        [ $((x + w)) -eq "$width" ] && [ $((y + h)) -eq "$height" ] ||
            fail "$screen: frame $frame moved further than it had to"
        ;;
    corner)
        [ "$x,$y" = 0,0 ] || fail "$screen: frame $frame, expected its corner at 0,0"
        ;;
    kept)
        [ "$x,$y" = "$((${stored#*,} / 15)),$((${stored%,*} / 15))" ] ||
            fail "$screen: frame $frame, expected the stored place $stored kept"
        ;;
    esac
    echo "$screen, stored place $stored: frame at $frame"

    wmctrl -i -c "$client"
    wait_for 100 ended || fail "$screen: the program did not end after the close"
    wait "$app" || fail "$screen: the program ended with status $?"
    stop_displays
done
