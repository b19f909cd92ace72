#!/bin/sh
# The real program given season files, and an open window following its
# season folder, under Xvfb with a window manager. Every folder the program
# reads or writes is the test's own (XDG_* and HOME), and the seasons are of
# next year, so that the window opens on their month whatever today is.
# 1. --help prints the usage; with no display, a file given is still stored,
#    then the program says there is no display and exits 1.
# 2. A file opened from the desktop opens the window on its Grand Prix,
#    painted green; a file added to, written in place in, renamed over and
#    removed from the folder turns the days green and back in the open
#    window, which stays on its month; so does a file given to a second
#    copy of the program.
# 3. A folder that cannot be written: the stderr line says so, the message
#    box is closed through the window manager, and the season still shows.
#   e2e_seasons.sh PATH/TO/toriv
set -eu
. "$(dirname "$0")/lib/display.sh"
pixels="$(dirname "$0")/lib/x_pixels.py"

begin_program_test "$1"
start_xvfb 1280x1024 || fail "Xvfb did not start"
start_openbox || fail "openbox did not start"

export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
    XDG_CONFIG_HOME="$work/config" XDG_DATA_DIRS="$work/system"
unset QT_QPA_PLATFORM XDG_SESSION_TYPE || true
folder="$XDG_DATA_HOME/toriv/seasons"
year=$(($(date +%Y) + 1))
stored="$year-monaco.ics"
mkdir -p "$HOME" "$work/Downloads"

# season DAY: a file of next year with one Grand Prix, from DAY (two
# digits) of June to two days later, stored as $stored.
season() {
    printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//toriv test//EN\r\nBEGIN:VEVENT\r\nUID:gp-%s\r\n' "$1"
    printf 'DTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:%s06%s\r\nDTEND;VALUE=DATE:%s06%02d\r\n' \
        "$year" "$1" "$year" "$((${1#0} + 3))"
    printf 'SUMMARY:Monaco Grand Prix\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n'
}
season 05 >"$work/Downloads/calendar.ics"

# 1. The usage, and a file given where there is no display.
"$work/toriv" --help >"$work/out" 2>"$work/err" || fail "--help: status $?: $(cat "$work/err")"
grep -q '^Usage: toriv \[--\] \[FILE.ics | URL\]' "$work/out" || fail "--help printed: $(cat "$work/out")"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$work/toriv" "$work/Downloads/calendar.ics" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "no display: status $status, expected 1"
grep -q '^toriv: no display' "$work/err" || fail "no display: stderr is $(cat "$work/err")"
cmp "$folder/$stored" "$work/Downloads/calendar.ics" || fail "no display: the season was not stored"
echo "no display: stored as $stored, then: $(cat "$work/err")"

client=""
find_client() {
    client="$(x_window_of "$app")"
    [ -n "$client" ]
}
# The first cell of June next year, Sunday first: 0..6.
first_cell=$(date -d "$year-06-01" +%w)
# Where to look at the day cell of a day of June: inside its left edge,
# clear of the caption, which stands on the right.
cell_point() {
    k=$((first_cell + ${1#0} - 1))
    echo "$((16 + 32 * (k % 7) + 2)),$((64 + 24 * (k / 7) + 2))"
}
# green DAY... / plain DAY...: whether those days of June are painted as
# Grand Prix days.
colours() {
    points=""
    for d in "$@"; do points="$points $(cell_point "$d")"; done
    # shellcheck disable=SC2086 # one argument per point
    python3 "$pixels" "$client" $points | tr '\n' ' '
}
green() {
    [ "$(colours "$@")" = "$(printf '80ff80 %.0s' "$@")" ]
}
plain() {
    case " $(colours "$@")" in *" 80ff80"*) return 1 ;; esac
}
# expect WHAT green|plain DAY...: waits up to five seconds for the days.
expect() {
    what=$1
    kind=$2
    shift 2
    wait_for 50 "$kind" "$@" || fail "$what: June $* not $kind: $(colours "$@")"
    echo "$what: $kind $*"
}

# 2. Opened with the stored season: the window shows June of next year.
"$work/toriv" "$work/Downloads/calendar.ics" >"$work/toriv.log" 2>&1 &
app=$!
wait_for 100 find_client || fail "the program showed no window"
expect "opened with the file" green 05 06 07
rm "$folder/$stored"
expect "its file removed" plain 05 06 07
season 12 >"$folder/added.ics"
expect "a file added" green 12 13 14
season 19 >"$folder/added.ics"
expect "the file written in place" green 19 20 21
expect "the file written in place" plain 12 13 14
season 05 >"$work/renamed.ics"
mv "$work/renamed.ics" "$folder/added.ics"
expect "a file renamed over it" green 05 06 07
expect "a file renamed over it" plain 19 20 21
season 26 >"$folder/added.ics"
expect "the renamed file written in place" green 26 27 28
rm "$folder/added.ics"
expect "the file removed" plain 26 27 28 05
# A second copy given a file adds it and opens its own window; the first
# follows through the folder.
first=$app
season 12 >"$work/Downloads/calendar (1).ics"
"$work/toriv" "$work/Downloads/calendar (1).ics" >"$work/second.log" 2>&1 &
app=$!
second_window() {
    [ -n "$(x_window_of "$app")" ]
}
wait_for 100 second_window || fail "the second copy showed no window"
kill "$app"
wait "$app" || true
app=$first
expect "a second copy given a file" green 12 13 14
kill "$app"
wait "$app" || true
app=""

# 3. A season folder that cannot be written: as nobody when run as root,
# else a read-only folder of the test's own.
locked="$work/locked"
mkdir -p "$locked"
chmod 755 "$work" "$locked" "$work/Downloads"
chmod 644 "$work/Downloads/calendar.ics"
mkdir -p "$work/other"
as_user=""
if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$work/other"
    as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
else
    chmod 555 "$locked"
fi
$as_user env HOME="$work/other" XDG_DATA_HOME="$locked" XDG_CACHE_HOME="$work/other/cache" \
    XDG_CONFIG_HOME="$work/other/config" "$work/toriv" "$work/Downloads/calendar.ics" \
    >"$work/locked.log" 2>"$work/locked.err" &
app=$!
wait_for 100 find_client || fail "unwritable folder: no message box"
box=$client
wmctrl -i -c "$box"
other_window() {
    find_client && [ "$client" != "$box" ]
}
wait_for 100 other_window || fail "unwritable folder: no window after the message box"
grep -q "^toriv: $work/Downloads/calendar.ics: not stored: the season folder $locked/toriv/seasons" \
    "$work/locked.err" || fail "unwritable folder: stderr is $(cat "$work/locked.err")"
expect "unwritable folder, shown for the run" green 05 06 07
[ -z "$(ls -A "$locked")" ] || fail "unwritable folder: something was written: $(ls -A "$locked")"
echo "unwritable folder: $(cat "$work/locked.err")"
