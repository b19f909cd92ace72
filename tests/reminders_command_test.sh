#!/bin/sh
# "toriv --reminders" and "toriv --next" as a shell gives them, in a home of
# their own: the state in one line; a bad value gets the usage and exit 2
# with nothing written; an autostart folder that cannot be written is said
# clearly and leaves the reminders off with no settings written; settings
# as a person writes them are understood, a line not understood gives its
# default and is named, and a query never writes the file (a change
# rewrites its own line alone); a FIFO in its place is said, not waited for
# and not replaced; off removes the autostart entry, and so do the desktop entry's
# actions, run as a launcher runs them; --next prints the next session of
# a season file, as a line or as JSON (a name with a line break or a tab in
# one line), and exits 1 when none is later; the companion started with no
# locale takes UTF-8 as every program does.
#   reminders_command_test.sh TORIV DESKTOP_ENTRY TORIV_REMIND
set -eu
toriv=$1
desktop=$2
remind=$3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP PIPE

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# No session bus: a companion started here ends at once.
run() {
    env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY TZ=Asia/Tokyo XDG_RUNTIME_DIR="$work/run" \
        XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data" \
        XDG_CACHE_HOME="$work/cache" XDG_DATA_DIRS="$work/none" "$toriv" "$@" >"$work/stdout" 2>"$work/stderr" </dev/null
}
expect() { # STATUS STREAM WORDS ARGS...
    status=$1 stream=$2 words=$3
    shift 3
    got=0
    run "$@" || got=$?
    [ "$got" -eq "$status" ] || fail "toriv $*: exit status $got, not $status; stderr: $(cat "$work/stderr")"
    grep -qF -- "$words" "$work/$stream" || fail "toriv $*: no '$words' on $stream: $(cat "$work/$stream")"
    echo "ok: toriv $*: $status, '$words' on $stream"
}
mkdir -p "$work/run"
entry="$work/config/autostart/toriv-remind.desktop"
settings="$work/config/toriv/reminders.conf"

expect 0 stdout "reminders off" --reminders
for bad in 0 1441 30m ON "" -- "--frobnicate"; do
    expect 2 stderr "Usage: toriv" --reminders="$bad"
done
expect 2 stderr "bad value: --reminders soon" --reminders soon
[ ! -e "$work/config" ] || fail "a refused value wrote $(find "$work/config")"

# An autostart folder that cannot be made (a file in its place: root may
# write anywhere, so permissions would not stop the test's own user).
mkdir -p "$work/config"
touch "$work/config/autostart"
expect 1 stderr "cannot write $entry" --reminders on
grep -qF "the reminders stay off" "$work/stderr" || fail "the failure does not say the reminders stay off"
[ ! -e "$settings" ] || fail "settings written although the autostart entry was not"
expect 0 stdout "reminders off" --reminders
rm "$work/config/autostart"

# A damaged settings file: the defaults, one line naming the line, and the
# file left as it is: a query never writes.
mkdir -p "$work/config/toriv"
printf 'minutes=lots\n' >"$settings"
cp "$settings" "$work/settings.before"
expect 0 stdout "reminders off" --reminders
[ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "not one line about the damaged file: $(cat "$work/stderr")"
grep -qF "$settings: line 1: minutes=lots is not understood" "$work/stderr" || fail "the line is not named"
cmp -s "$settings" "$work/settings.before" || fail "a query wrote the settings: $(cat "$settings")"

# What is not a regular file where the settings or the autostart entry
# belong is never opened, and is said in one line naming it.
mv "$settings" "$work/settings.kept"
mkfifo "$settings"
expect 0 stdout "reminders off" --reminders
[ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "not one line about the FIFO: $(cat "$work/stderr")"
grep -qF "$settings: not a regular file" "$work/stderr" || fail "the FIFO at the settings is not named"
rm "$settings"
mv "$work/settings.kept" "$settings"
mkdir -p "$entry"
expect 0 stdout "reminders off" --reminders
grep -qF "$entry: not a regular file (remove it), so it is not read: the reminders are taken as off" \
    "$work/stderr" || fail "the folder at the autostart entry is not named: $(cat "$work/stderr")"
rmdir "$entry"

# The desktop entry's actions, their Exec lines with this build's program.
action_exec() {
    sed -n "/^\[Desktop Action $1\]/,/^\[/s/^Exec=toriv //p" "$desktop"
}
[ "$(action_exec reminders-on)" = "--reminders on" ] || fail "the action 'on' runs '$(action_exec reminders-on)'"
[ "$(action_exec reminders-off)" = "--reminders off" ] || fail "the action 'off' runs '$(action_exec reminders-off)'"
grep -q '^Actions=reminders-on;reminders-off;$' "$desktop" || fail "the desktop entry does not list its actions"
# shellcheck disable=SC2046 # the Exec line's arguments, split as a launcher does
expect 0 stdout "reminders on: 30 minutes before" $(action_exec reminders-on)
[ -f "$entry" ] || fail "the action 'on' wrote no autostart entry"
grep -q "^Exec=\".*/toriv-remind\"$" "$entry" || fail "the autostart entry: $(cat "$entry")"
grep -qx "minutes=30" "$settings" || fail "the action 'on' did not store 30 minutes"
expect 0 stdout "reminders on: 30 minutes before" --reminders
# Settings as a person writes them (a byte order mark, spaces, case, a key
# of their own) are understood, and a query leaves them as they are; a
# change rewrites its own line alone.
printf '\357\273\277# mine\n minutes = 10 \nSessions=ALL\nsound=on\n' >"$settings"
cp "$settings" "$work/settings.before"
expect 0 stdout "reminders on: 10 minutes before every session" --reminders
grep -qF "line 4: sound=on is not understood" "$work/stderr" || fail "the unknown key is not named: $(cat "$work/stderr")"
cmp -s "$settings" "$work/settings.before" || fail "a query wrote the settings: $(cat "$settings")"
expect 0 stdout "reminders on: 20 minutes before every session" --reminders 20
printf '\357\273\277# mine\nminutes=20\nsessions=all\nsound=on\n' | cmp -s - "$settings" ||
    fail "a change did not keep the other lines: $(cat "$settings")"
# A FIFO in its place: the defaults, said, never waited for, never replaced.
rm "$settings"
mkfifo "$settings"
expect 0 stdout "reminders on: 30 minutes before" --reminders
grep -qF "$settings: not a regular file" "$work/stderr" || fail "the FIFO is not said: $(cat "$work/stderr")"
expect 1 stderr "cannot change $settings" --reminders 20
[ -p "$settings" ] || fail "the FIFO was replaced"
rm "$settings"
# Installed under another prefix than the build's (a package from a tree
# configured for /usr/local installs under /usr): the entry starts the
# companion where it was installed beside the program.
mkdir -p "$work/root/usr/bin" "$work/root/usr/libexec/toriv"
ln -f "$toriv" "$work/root/usr/bin/toriv" 2>/dev/null || cp "$toriv" "$work/root/usr/bin/toriv"
ln -f "$remind" "$work/root/usr/libexec/toriv/toriv-remind" 2>/dev/null ||
    cp "$remind" "$work/root/usr/libexec/toriv/toriv-remind"
toriv_saved=$toriv
toriv="$work/root/usr/bin/toriv"
expect 0 stdout "reminders on" --reminders on
toriv=$toriv_saved
grep -qx "Exec=\"$work/root/usr/libexec/toriv/toriv-remind\"" "$entry" ||
    fail "the installed program's entry starts $(grep '^Exec=' "$entry")"
# Switched off by the desktop's list of startup programs.
cp "$entry" "$work/entry"
echo "Hidden=true" >>"$entry"
expect 0 stdout "reminders off" --reminders
cp "$work/entry" "$entry"
# shellcheck disable=SC2046
expect 0 stdout "reminders off" $(action_exec reminders-off)
[ ! -e "$entry" ] || fail "the action 'off' left the autostart entry"
expect 0 stdout "reminders off" --reminders

# --next: a season file whose qualifying is two days from now.
mkdir -p "$work/data/toriv/seasons"
q="$(date -u -d '+2 days 06:00' +%Y%m%dT%H%M%SZ)"
r="$(date -u -d '+3 days 05:00' +%Y%m%dT%H%M%SZ)"
cat >"$work/data/toriv/seasons/next.ics" <<ICS
BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//toriv tests//EN
BEGIN:VEVENT
UID:q@toriv.test
DTSTAMP:20260101T000000Z
DTSTART:$q
SUMMARY:F1: Qualifying (Japanese Grand Prix)
END:VEVENT
BEGIN:VEVENT
UID:r@toriv.test
DTSTAMP:20260101T000000Z
DTSTART:$r
SUMMARY:F1: Grand Prix (Japanese Grand Prix)
END:VEVENT
END:VCALENDAR
ICS
expect 0 stdout "日本ＧＰ　予選 $(TZ=Asia/Tokyo date -d "@$(date -u -d '+2 days 06:00' +%s)" +%-m/%-d)(" --next
grep -q " 15:00　あと[12]日$" "$work/stdout" || fail "--next: $(cat "$work/stdout")"
expect 0 stdout '"session": "qualifying", "name": "予選"' --next --json
grep -qF "\"local\": \"$(date -u -d '+2 days' +%Y-%m-%d)T15:00:00+09:00\"" "$work/stdout" ||
    fail "--next --json has no local time: $(cat "$work/stdout")"
grep -qF '"session": "race"' "$work/stdout" || fail "--next --json lists only one session"
# A feed's name with a line break and a tab: one line for a status bar.
cat >"$work/data/toriv/seasons/nowhere.ics" <<ICS
BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//toriv tests//EN
BEGIN:VEVENT
UID:n@toriv.test
DTSTAMP:20260101T000000Z
DTSTART:$(date -u -d '+1 days 06:00' +%Y%m%dT%H%M%SZ)
SUMMARY:F1: Qualifying (Grand Prix\\nof	Nowhere)
END:VEVENT
END:VCALENDAR
ICS
expect 0 stdout "Grand Prix of Nowhere　予選 " --next
[ "$(wc -l <"$work/stdout")" -eq 1 ] || fail "--next printed more than one line: $(cat "$work/stdout")"
rm "$work/data/toriv/seasons/nowhere.ics" "$work/data/toriv/seasons/next.ics"
expect 1 stderr "no later session is known" --next
expect 1 stdout "[]" --next --json
expect 2 stderr "unknown option --json" --json
# The companion takes a UTF-8 locale for its characters before Qt looks, as
# every program of the calendar does, and hands it on: started with no
# locale at all (a session without one runs its autostart entry), the
# toriv-fetch it starts for a due feed is given UTF-8 too. On a private
# session bus, with a stand-in toriv-fetch beside it that tells its locale.
if command -v dbus-run-session >/dev/null 2>&1; then
    expect 0 stdout "reminders on" --reminders on
    mkdir -p "$work/bin"
    cp "$remind" "$work/bin/toriv-remind"
    cat >"$work/bin/toriv-fetch" <<SH
#!/bin/sh
echo "LC_CTYPE=\${LC_CTYPE-unset}" >>"$work/fetch-locale"
SH
    chmod +x "$work/bin/toriv-fetch"
    printf 'toriv feeds 1\nhttps://example.org/f1.ics\tfeed-0123456789abcdef.ics\t0\t0\t0\t0\t\t\n' \
        >"$work/config/toriv/feeds.txt"
    env -i PATH=/usr/bin:/bin TZ=Asia/Tokyo XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" \
        XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
        XDG_DATA_DIRS="$work/none" dbus-run-session --config-file="$(dirname "$0")/lib/session_bus.conf" -- \
        sh -c '"$1" 2>"$2" & i=0
               while [ ! -s "$3" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
               kill $!' sh "$work/bin/toriv-remind" "$work/stderr" "$work/fetch-locale"
    [ "$(cat "$work/fetch-locale" 2>/dev/null)" = "LC_CTYPE=C.UTF-8" ] ||
        fail "the companion with no locale: toriv-fetch got $(cat "$work/fetch-locale" 2>/dev/null || echo nothing);" \
            "stderr: $(cat "$work/stderr")"
    echo "ok: the companion with no locale hands UTF-8 to what it starts"
    rm "$work/config/toriv/feeds.txt"
else
    echo "skipped: the companion with no locale (dbus-run-session is not installed)"
fi
echo "all passed"
