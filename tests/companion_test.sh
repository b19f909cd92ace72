#!/bin/sh
# The companion toriv-remind as a user meets it, on a private session bus
# (dbus-run-session) with python3-dbusmock's notification server, whose log
# shows each Notify call with its arguments and which sends the clicks:
#  - no session bus: a clear error and exit 1, and no bus started even with
#    a display (X11's autolaunch); reminders off: it says so and ends;
#  - turned on by "toriv --reminders 1" with a season file whose sessions
#    start about a minute later: with no notification service yet, one line
#    on stderr; the next reminder, once the service is there, is shown with
#    the right words in the local zone, and its instant is kept on disk (a
#    damaged copy found at start is taken as now and written again);
#  - a second companion exits saying why;
#  - a click opens the calendar with the server's activation token; 「5分後」
#    shows the reminder again, here at the session's start, sooner, and in
#    the zone of that moment: the zone file TZ names is replaced meanwhile,
#    TZ itself unchanged, as a new /etc/localtime is; shown as its session
#    starts, it offers no 「5分後」; one put off until its session's start
#    while the companion is stopped through it (SIGSTOP, as a suspend) never
#    comes;
#  - a session moved while the state folder cannot be written is told once,
#    the failed write said once; a season folder removed while running ends
#    nothing, and its sessions are no longer in the calendar (not cancelled);
#  - a subscribed feed that is due is fetched (a stand-in toriv-fetch beside
#    it records the run), and not again at once;
#  - a second login's companion (another bus, the same runtime folder) exits
#    saying why; another user's makes its season folder (0700) and is not
#    woken by another program's file beside it; one whose session bus goes
#    away ends within a second;
#  - "toriv --reminders off" ends it and removes its autostart entry.
#   companion_test.sh TORIV TORIV_REMIND
set -eu
toriv=$1
remind=$2
python=/usr/bin/python3
if ! command -v dbus-run-session >/dev/null 2>&1; then
    echo "skipped: dbus-run-session is not installed (package dbus)"
    exit 77
fi
if ! "$python" -c 'import dbusmock' 2>/dev/null; then
    echo "skipped: python3-dbusmock is not installed (scripts/setup.sh installs it)"
    exit 77
fi
if [ -z "${TORIV_COMPANION_TEST_BUS:-}" ]; then
    exec env TORIV_COMPANION_TEST_BUS=1 dbus-run-session --config-file="$(dirname "$0")/lib/session_bus.conf" \
        -- sh "$0" "$@"
fi

work="$(mktemp -d)"
mock=
xvfb=
bus2=
cleanup() {
    [ -z "$mock" ] || kill "$mock" 2>/dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    [ -z "$bus2" ] || kill "$bus2" 2>/dev/null || true
    chattr -i "$work/state/toriv" 2>/dev/null || true
    # The companion this test started (through toriv, so found by its path
    # in the test's own folder), by its id.
    left="$(pgrep -f "^$work/bin/toriv-remind" || true)"
    [ -z "$left" ] || kill $left 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP PIPE

fail() {
    echo "FAIL: $*" >&2
    echo "--- companion's stderr:" >&2
    cat "$work/stderr" >&2 2>/dev/null || true
    echo "--- notification server:" >&2
    cat "$work/mock.log" >&2 2>/dev/null || true
    exit 1
}
# Waits up to $1 seconds for a file to hold a fixed string.
wait_for() {
    i=0
    while ! grep -qF -- "$3" "$2" 2>/dev/null; do
        i=$((i + 1))
        [ "$i" -le $(($1 * 10)) ] || fail "no '$3' in $2 after $1 s"
        sleep 0.1
    done
}
# Sends a signal of the notification server, as a click on the notification would.
server_says() { # SIGNAL ID TEXT
    "$python" - "$@" <<'PY'
import sys, dbus
server = dbus.SessionBus().get_object('org.freedesktop.Notifications', '/org/freedesktop/Notifications')
server.EmitSignal('org.freedesktop.Notifications', sys.argv[1], 'us', [dbus.UInt32(int(sys.argv[2])), sys.argv[3]],
                  dbus_interface='org.freedesktop.DBus.Mock')
PY
}
companion_pid() { pgrep -f "^$work/bin/toriv-remind" | head -n 1; }

# The local zone: a link that the test replaces, as the desktop's time
# settings replace /etc/localtime.
ln -s /usr/share/zoneinfo/Asia/Tokyo "$work/zone"
export TZ=":$work/zone" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data" \
    XDG_CACHE_HOME="$work/cache" XDG_DATA_DIRS="$work/none"

# The programs side by side in a folder of their own, so that the click
# starts a stand-in calendar that tells what it was given.
mkdir -p "$work/bin" "$work/run"
cp "$toriv" "$work/bin/toriv"
cp "$remind" "$work/bin/toriv-remind"
# A stand-in toriv-fetch that records each run, and a feed due now.
cat >"$work/bin/toriv-fetch" <<SH
#!/bin/sh
echo "fetched \$*" >>"$work/fetched"
SH
chmod +x "$work/bin/toriv-fetch"
mkdir -p "$work/config/toriv"
printf 'toriv feeds 1\nhttps://example.org/f1.ics\tfeed-0123456789abcdef.ics\t0\t0\t0\t0\t\t\n' \
    >"$work/config/toriv/feeds.txt"

# No session bus, with a display (an Xvfb of its own when there is one):
# X11's bus autolaunch is never tried, nothing is started.
display=
if command -v Xvfb >/dev/null 2>&1; then
    Xvfb -displayfd 3 -nolisten tcp -noreset 3>"$work/xvfb.display" >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    wait_for 10 "$work/xvfb.display" ""
    display=":$(head -n 1 "$work/xvfb.display")"
fi
mkdir -p "$work/home" "$work/nobus"
got=0
env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$work/nobus" HOME="$work/home" DISPLAY="$display" \
    "$work/bin/toriv-remind" 2>"$work/stderr" || got=$?
[ "$got" -eq 1 ] && grep -qF "no session bus" "$work/stderr" || fail "without a bus: status $got"
[ ! -e "$work/home/.dbus" ] || fail "without a bus, X11's bus autolaunch was started"
[ -z "$xvfb" ] || { kill "$xvfb" && wait "$xvfb" 2>/dev/null || true; xvfb=; }
echo "ok: no session bus${display:+ (display $display)}: a clear error, exit 1, no bus started"
got=0
"$work/bin/toriv-remind" 2>"$work/stderr" || got=$?
[ "$got" -eq 0 ] && grep -qF "the reminders are off" "$work/stderr" || fail "reminders off: status $got"
echo "ok: reminders off: it says so and ends"

# Qualifying 64 s from now, the race 11 s later and sprint qualifying 5 s
# after that: reminders due in 4 s, 15 s and 20 s.
start=$(date +%s)
q=$((start + 64))
r=$((start + 75))
sq=$((start + 80))
mkdir -p "$work/data/toriv/seasons" "$work/state/toriv"
cat >"$work/data/toriv/seasons/next.ics" <<ICS
BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//toriv tests//EN
BEGIN:VEVENT
UID:q@toriv.test
DTSTAMP:20260101T000000Z
DTSTART:$(date -u -d "@$q" +%Y%m%dT%H%M%SZ)
SUMMARY:F1: Qualifying (Japanese Grand Prix)
END:VEVENT
BEGIN:VEVENT
UID:r@toriv.test
DTSTAMP:20260101T000000Z
DTSTART:$(date -u -d "@$r" +%Y%m%dT%H%M%SZ)
SUMMARY:F1: Grand Prix (Japanese Grand Prix)
END:VEVENT
BEGIN:VEVENT
UID:sq@toriv.test
DTSTAMP:20260101T000000Z
DTSTART:$(date -u -d "@$sq" +%Y%m%dT%H%M%SZ)
SUMMARY:F1: Sprint Qualifying (Japanese Grand Prix)
END:VEVENT
BEGIN:VEVENT
UID:s@toriv.test
DTSTAMP:20260101T000000Z
DTSTART:$(date -u -d "@$((start + 2 * 86400))" +%Y%m%dT%H%M%SZ)
SUMMARY:F1: Sprint (Japanese Grand Prix)
END:VEVENT
END:VCALENDAR
ICS
echo "not an instant" >"$work/state/toriv/reminded"

"$work/bin/toriv" --reminders 1 >"$work/stdout" 2>"$work/stderr" || fail "toriv --reminders 1 failed"
grep -qF "reminders on: 1 minute before" "$work/stdout" || fail "the state: $(cat "$work/stdout")"
[ -f "$work/config/autostart/toriv-remind.desktop" ] || fail "no autostart entry"
wait_for 5 "$work/stderr" "reminded: damaged, taken as now"
wait_for 5 "$work/fetched" "fetched"
echo "ok: a due feed is fetched by the companion"
wait_for 15 "$work/stderr" "no notification service on the session bus"
[ "$(grep -c 'no notification service' "$work/stderr")" -eq 1 ] || fail "more than one line about the service"
echo "ok: no notification service: one line"

"$python" -m dbusmock --session --template notification_daemon >"$work/mock.log" 2>&1 &
mock=$!
race_time="$(date -d "@$r" +%H:%M)"
wait_for 25 "$work/mock.log" "\"決勝まであと1分\" \"日本ＧＰ　決勝 $race_time\""
grep -qF '"snooze", "5分後"' "$work/mock.log" || fail "no 「5分後」 button"
grep -qF '{"category": "x-toriv.session", "desktop-entry": "toriv", "urgency": 1}' "$work/mock.log" ||
    fail "not the hints expected"
grep -c '"予選まで' "$work/mock.log" | grep -qx 0 || fail "the qualifying reminder came late, after the service came"
# Written once the notification was handed over, a moment after the server
# logged it.
wait_for 5 "$work/state/toriv/reminded" "$(date -u -d "@$((r - 60))" +%Y-%m-%dT%H:%M:%SZ)"
echo "ok: the next reminder shown once the service is there, at $race_time local, and kept on disk"

got=0
"$work/bin/toriv-remind" 2>"$work/second" || got=$?
[ "$got" -eq 1 ] && grep -qF "already running" "$work/second" || fail "a second companion: status $got"
echo "ok: a second companion exits saying why"

# The click: the stand-in calendar records its activation token.
rm -f "$work/bin/toriv"
cat >"$work/bin/toriv" <<SH
#!/bin/sh
echo "token=\$XDG_ACTIVATION_TOKEN" >"$work/opened"
SH
chmod +x "$work/bin/toriv"
server_says ActivationToken 1 "token-from-the-server"
server_says ActionInvoked 1 default
wait_for 5 "$work/opened" "token=token-from-the-server"
echo "ok: a click opens the calendar with the server's token"

server_says ActionInvoked 1 snooze
# Sprint qualifying's reminder, put off too: until its start.
wait_for 10 "$work/mock.log" '"スプリント予選まであと1分"'
server_says ActionInvoked 2 snooze
# Moved to New York meanwhile: the reminder's words follow.
ln -s /usr/share/zoneinfo/America/New_York "$work/zone.new"
mv -T "$work/zone.new" "$work/zone"
race_time_there="$(date -d "@$r" +%H:%M)"
[ "$race_time_there" != "$race_time" ] || fail "the zone link was not followed by date"
# Put off until the race starts, sooner than 5 minutes.
wait_for 70 "$work/mock.log" '"決勝が始まります"'
now=$(date +%s)
[ "$now" -ge "$r" ] && [ "$now" -le $((r + 3)) ] || fail "the snoozed reminder came at $now, not at $r"
grep -qF "\"決勝が始まります\" \"日本ＧＰ　決勝 $race_time_there\"" "$work/mock.log" ||
    fail "the snoozed reminder not in the new zone's time, $race_time_there"
grep -F '"決勝が始まります"' "$work/mock.log" | grep -qvF '"snooze"' || fail "「5分後」 offered as the race starts"
echo "ok: 「5分後」 reminds again, at the session's start, in the zone of that moment ($race_time_there), with no 「5分後」"

# Suspended through sprint qualifying's start: its reminder put off until
# then is not shown on waking.
kill -STOP "$(companion_pid)"
while [ "$(date +%s)" -le $((sq + 2)) ]; do sleep 0.2; done
kill -CONT "$(companion_pid)"

# The sprint two days ahead moved by an hour while the state folder cannot
# be written (a full disk), then its season removed: the move is told once,
# however often the companion wakes, and the failed write said once.
state_locked=
if [ "$(id -u)" -ne 0 ]; then
    chmod a-w "$work/state/toriv" && state_locked=chmod
elif chattr +i "$work/state/toriv" 2>/dev/null; then
    state_locked=chattr # root writes anywhere, but not into an immutable folder
else
    echo "skipped: the state folder cannot be made unwritable here (root, and no chattr +i on this file system)"
fi
# The times as the notice words them: with their days when the hour's move
# crosses midnight in the local zone, whatever the time of day the test runs.
with_day() { # with_day EPOCH: 12/16(水) 00:02
    case "$(date -d "@$1" +%w)" in
    0) weekday=日 ;; 1) weekday=月 ;; 2) weekday=火 ;; 3) weekday=水 ;; 4) weekday=木 ;; 5) weekday=金 ;; *) weekday=土 ;;
    esac
    echo "$(date -d "@$1" +%-m/%-d)($weekday) $(date -d "@$1" +%H:%M)"
}
old_time="$(date -d "@$((start + 2 * 86400))" +%H:%M)"
new_time="$(date -d "@$((start + 2 * 86400 + 3600))" +%H:%M)"
if [ "$(date -d "@$((start + 2 * 86400))" +%F)" != "$(date -d "@$((start + 2 * 86400 + 3600))" +%F)" ]; then
    old_time="$(with_day $((start + 2 * 86400)))"
    new_time="$(with_day $((start + 2 * 86400 + 3600)))"
fi
sed "s/^DTSTART:$(date -u -d "@$((start + 2 * 86400))" +%Y%m%dT%H%M%SZ)/DTSTART:$(date -u -d "@$((start + 2 * 86400 + 3600))" +%Y%m%dT%H%M%SZ)/" \
    "$work/data/toriv/seasons/next.ics" >"$work/moved.ics"
mv "$work/moved.ics" "$work/data/toriv/seasons/next.ics"
wait_for 10 "$work/mock.log" "日本ＧＰ　スプリントの時刻が変わりました $old_time → $new_time"
echo "ok: a moved session is told: $old_time → $new_time"
! grep -qF '"スプリント予選が始まります"' "$work/mock.log" || fail "a reminder put off came after its session started"
echo "ok: a reminder put off until its session's start, suspended through it: not shown"
# Wake-ups: the autostart entry touched, as a desktop's list of startup
# programs rewrites it.
for i in 1 2 3; do
    touch "$work/config/autostart/toriv-remind.desktop"
    sleep 0.1
done
rm -rf "$work/data/toriv/seasons"
wait_for 10 "$work/mock.log" "日本ＧＰ　スプリントがカレンダーからなくなりました"
[ -n "$(companion_pid)" ] || fail "the companion ended when its season folder was removed"
echo "ok: a season folder removed while running: its sessions are no longer in the calendar, not cancelled"
case "$state_locked" in
chmod) chmod u+w "$work/state/toriv" ;;
chattr) chattr -i "$work/state/toriv" ;;
esac
[ "$(grep -cF "スプリントの時刻が変わりました" "$work/mock.log")" -eq 1 ] || fail "the move was told more than once"
if [ -n "$state_locked" ]; then
    [ "$(grep -cF "cannot write $work/state/toriv/week" "$work/stderr")" -eq 1 ] ||
        fail "the failed write of the week's plan not said once"
    echo "ok: the state folder unwritable: the move told once, the failed write said once"
fi

# The stand-in leaves the feed due: it is fetched again a minute later at
# the soonest, not in a loop.
[ "$(wc -l <"$work/fetched")" -le 2 ] || fail "toriv-fetch ran in a loop: $(wc -l <"$work/fetched") runs"
echo "ok: a feed left due is not fetched in a loop ($(wc -l <"$work/fetched") runs)"

# A second login of the same user, on a bus of its own: the lock in the
# runtime folder keeps it one a user. Another user's (another runtime
# folder) runs, and ends within a second of its bus going away.
dbus-daemon --config-file="$(dirname "$0")/lib/session_bus.conf" --fork --print-address=3 --print-pid=4 \
    3>"$work/bus2.address" 4>"$work/bus2.pid"
bus2="$(cat "$work/bus2.pid")"
env DBUS_SESSION_BUS_ADDRESS="$(cat "$work/bus2.address")" "$work/bin/toriv-remind" 2>"$work/second" &
second=$!
i=0
while kill -0 "$second" 2>/dev/null; do
    i=$((i + 1))
    [ "$i" -le 50 ] || { kill "$second"; fail "a second login's companion runs beside the first"; }
    sleep 0.1
done
got=0
wait "$second" || got=$?
[ "$got" -eq 1 ] && grep -qF "already running" "$work/second" || fail "a second login's companion: status $got"
echo "ok: a second login's companion, on another bus, exits saying why"
# That user's own folders and zone: reminders an hour ahead, in Tokyo.
mkdir -p "$work/run2" "$work/data2" "$work/config2/autostart" "$work/config2/toriv"
cp "$work/config/autostart/toriv-remind.desktop" "$work/config2/autostart/"
echo "minutes=60" >"$work/config2/toriv/reminders.conf"
ln -s /usr/share/zoneinfo/Asia/Tokyo "$work/zone2"
env DBUS_SESSION_BUS_ADDRESS="$(cat "$work/bus2.address")" XDG_RUNTIME_DIR="$work/run2" XDG_DATA_HOME="$work/data2" \
    XDG_CONFIG_HOME="$work/config2" XDG_STATE_HOME="$work/state2" TZ=":$work/zone2" \
    "$work/bin/toriv-remind" 2>"$work/other" &
other=$!
i=0
until dbus-send --bus="$(cat "$work/bus2.address")" --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.example.toriv.Remind 2>/dev/null | grep -q 'boolean true'; do
    i=$((i + 1))
    [ "$i" -le 50 ] || fail "another user's companion did not run: $(cat "$work/other")"
    sleep 0.1
done
# Its own season folder, which it made (0700), is all it watches: another
# program rewriting a file in the data folder wakes it not once.
[ "$(stat -c %a "$work/data2/toriv/seasons")" = 700 ] || fail "the season folder not made 0700"
switches() { sed -n 's/^voluntary_ctxt_switches:[[:space:]]*//p' "/proc/$other/status"; }
i=0
before=$(switches)
while sleep 0.3 && [ "$(switches)" != "$before" ]; do
    before=$(switches)
    i=$((i + 1))
    [ "$i" -le 10 ] || fail "the companion does not come to rest"
done
for i in 1 2 3 4 5 6 7 8 9 10; do
    echo "$i" >"$work/data2/recently-used.xbel.new"
    mv "$work/data2/recently-used.xbel.new" "$work/data2/recently-used.xbel"
done
sleep 0.3
[ "$(switches)" = "$before" ] || fail "woken $(($(switches) - before)) times by another program's file"
echo "ok: a companion's own season folder made 0700, and no wake-up for another program's file beside it"
# A floating qualifying at New York's wall time of a minute or so from now:
# long run in Tokyo; when the file TZ names is replaced by New York's, it is
# heard at once, and the reminder, due an hour before, is tried at once
# (no notification service on this bus: one line says so).
q2=$((($(date +%s) + 89) / 60 * 60))
cat >"$work/data2/toriv/seasons/floating.ics" <<ICS
BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//toriv tests//EN
BEGIN:VEVENT
UID:f@toriv.test
DTSTAMP:20260101T000000Z
DTSTART:$(TZ=America/New_York date -d "@$q2" +%Y%m%dT%H%M%S)
SUMMARY:F1: Qualifying (British Grand Prix)
END:VEVENT
END:VCALENDAR
ICS
sleep 0.6 # the season watch's quiet period, and the plan made in Tokyo's time
grep -qF "no notification service" "$work/other" && fail "a session run long ago in Tokyo's time was reminded of"
ln -s /usr/share/zoneinfo/America/New_York "$work/zone2.new"
mv -T "$work/zone2.new" "$work/zone2"
wait_for 5 "$work/other" "no notification service"
echo "ok: the zone file TZ names replaced is heard at once: a floating time is reminded of in the new zone"
kill "$bus2"
bus2=
i=0
while kill -0 "$other" 2>/dev/null; do
    i=$((i + 1))
    [ "$i" -le 10 ] || { kill "$other"; fail "the companion outlived its session bus"; }
    sleep 0.1
done
grep -qF "the session bus has gone" "$work/other" || fail "the companion's end not said: $(cat "$work/other")"
echo "ok: its session bus gone, the companion ends within a second"

"$toriv" --reminders off >/dev/null || fail "toriv --reminders off failed"
[ ! -e "$work/config/autostart/toriv-remind.desktop" ] || fail "the autostart entry is still there"
i=0
while [ -n "$(companion_pid)" ] && [ "$(ps -o stat= -p "$(companion_pid)" | cut -c1)" != Z ]; do
    i=$((i + 1))
    [ "$i" -le 50 ] || fail "the companion still runs after --reminders off"
    sleep 0.1
done
echo "ok: off ends the companion and removes its entry"
echo "all passed"
