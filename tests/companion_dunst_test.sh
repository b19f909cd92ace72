#!/bin/sh
# The companion against a real notification server: dunst on a private Xvfb
# and a private session bus that starts no service. "toriv --reminders 1"
# with a season file whose qualifying starts a little more than a minute
# later gives one notification at the right minute with the right words in
# the local zone; the click (dunstctl action, as a click on it) starts the
# calendar; dunstctl history then shows what dunst was given.
#   companion_dunst_test.sh TORIV TORIV_REMIND
set -eu
toriv=$1
remind=$2
for program in dbus-run-session dunst dunstctl Xvfb; do
    if ! command -v "$program" >/dev/null 2>&1; then
        echo "skipped: $program is not installed (scripts/setup.sh installs it)"
        exit 77
    fi
done
if [ -z "${TORIV_COMPANION_TEST_BUS:-}" ]; then
    exec env TORIV_COMPANION_TEST_BUS=1 dbus-run-session --config-file="$(dirname "$0")/lib/session_bus.conf" \
        -- sh "$0" "$@"
fi
. "$(dirname "$0")/lib/display.sh"
work="$(mktemp -d)"
server=
# The companion this test started (through toriv, so found by its path in
# the test's own folder) ends by its id.
cleanup() {
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
    left="$(pgrep -f "^$work/bin/toriv-remind" || true)"
    [ -z "$left" ] || kill $left 2>/dev/null || true
    stop_displays
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP PIPE

start_xvfb 1280x1024 || fail "Xvfb did not start"
dunst >"$work/dunst.log" 2>&1 &
server=$!
wait_for 50 dunstctl is-paused >/dev/null 2>&1 || fail "dunst did not take the notifications' name"

# A runtime folder of its own: the companion's lock there keeps it one a
# user, and the user's own companion may be running.
export TZ=Europe/Berlin XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data" \
    XDG_CACHE_HOME="$work/cache" XDG_DATA_DIRS="$work/none" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$work/bin" "$work/data/toriv/seasons" "$work/run"
cp "$toriv" "$work/bin/toriv"
cp "$remind" "$work/bin/toriv-remind"

q=$(($(date +%s) + 64))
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
END:VCALENDAR
ICS
"$work/bin/toriv" --reminders 1 >"$work/stdout.log" 2>"$work/companion.log" || fail "toriv --reminders 1 failed"
# The click starts a stand-in calendar that records that it ran. It is
# renamed over the copy, so that the companion, which looks for the
# calendar beside itself as it starts, never finds the place empty.
cat >"$work/stand-in" <<SH
#!/bin/sh
echo opened >"$work/opened"
SH
chmod +x "$work/stand-in"
mv -f "$work/stand-in" "$work/bin/toriv"

shown() { [ "$(dunstctl count displayed)" -ge 1 ]; }
wait_for 150 shown || fail "no notification displayed"
now=$(date +%s)
[ "$now" -ge $((q - 60)) ] && [ "$now" -le $((q - 55)) ] || fail "shown at $now, not at $((q - 60))"
echo "ok: one notification, $((now - q + 60)) s after it fell due"

dunstctl action 0
opened() { [ -f "$work/opened" ]; }
wait_for 50 opened || fail "the click did not start the calendar"
echo "ok: the click starts the calendar"

dunstctl close-all
# The history straight from dunst over the bus (dunstctl's own history
# command needs systemd's busctl, which a minimal system lacks).
/usr/bin/python3 - "$(date -d "@$q" +%H:%M)" <<'PY' || fail "dunst's history does not hold the reminder"
import sys
import dbus
dunst = dbus.SessionBus().get_object("org.freedesktop.Notifications", "/org/freedesktop/Notifications")
history = dunst.NotificationListHistory(dbus_interface="org.dunstproject.cmd0")
assert len(history) == 1, history
n = {str(key): value for key, value in history[0].items()}
# dunst's history keeps no urgency; the hints it does keep are checked.
expected = {"summary": "予選まであと1分", "body": "日本ＧＰ　予選 " + sys.argv[1], "appname": "toriv",
            "category": "x-toriv.session"}
for key, value in expected.items():
    assert key in n and str(n[key]) == value, (key, n.get(key), value, sorted(n))
print("ok: dunst shows", n["summary"], "/", n["body"])
PY
"$toriv" --reminders off >/dev/null
echo "all passed"
