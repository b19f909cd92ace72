#!/bin/sh
# The real program's command line, as a shell gives it: --help and --version
# print and exit 0; an option that is neither the program's nor Qt's prints
# the usage to stderr and exits 2 before any file is read or stored; Qt's own
# options still reach Qt. With no display to open, an option that reaches Qt
# shows in what Qt says before the program exits with status 1.
# Addresses: file:// is the file it names, "f1:2026.ics" stays a file, and
# the subscriptions are listed and removed by address or number. A FIFO as
# the record hangs nothing; HOME=/ makes no folder at the root.
#   command_line_test.sh TORIV VERSION SEASON_FILES
set -eu
toriv=$1
version=$2
season_files=$3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP PIPE

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

season="$season_files/utc_2026.ics"
failures=0
# STATUS  STREAM  WORDS (a fixed string the stream holds)  ARGUMENTS
while IFS='|' read -r status stream words args; do
    rm -rf "$work/data"
    got=0
    # shellcheck disable=SC2086 # the arguments are split as a shell would
    env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$work/data" \
        XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config" "$toriv" $args >"$work/stdout" 2>"$work/stderr" </dev/null || got=$?
    what="toriv $args"
    if [ "$got" -ne "$status" ]; then
        echo "FAIL: $what: exit status $got, not $status; stderr: $(cat "$work/stderr")" >&2
        failures=$((failures + 1))
    elif ! grep -qF -- "$words" "$work/$stream"; then
        echo "FAIL: $what: no '$words' on $stream: $(cat "$work/$stream")" >&2
        failures=$((failures + 1))
    elif [ "$status" -eq 2 ] && { [ -s "$work/stdout" ] || [ -e "$work/data" ]; }; then
        echo "FAIL: $what: refused, yet wrote to stdout or stored a season" >&2
        failures=$((failures + 1))
    else
        echo "ok: $what: $status, '$words' on $stream"
    fi
done <<END
0|stdout|toriv $version|--version
0|stdout|toriv $version|-style=Fusion --version
0|stdout|--version   print the program's name and version|--help
0|stdout|Usage: toriv|-h
2|stderr|toriv: unknown option --frobnicate|--frobnicate
2|stderr|Usage: toriv|--frobnicate $season
2|stderr|toriv: unknown option -x|$season -x
2|stderr|toriv: unknown option --versions|--versions
1|stderr|Qt platform plugin "nosuch"|-platform nosuch
1|stderr|Qt platform plugin "nosuch"|--platform nosuch $season
1|stderr|Qt platform plugin "nosuch"|-style Fusion -reverse -qwindowtitle x -platform nosuch
1|stderr|could not connect to display :64999|-display :64999 -platform xcb
1|stderr|no display|-- -x
0|stdout|webcal://, webcals:// or https://|--help
0|stdout|--subscriptions|--help
0|stdout|No subscriptions.|--subscriptions
1|stderr|no subscription 1|--unsubscribe 1
1|stderr|no subscription webcal://example.org/f1.ics?token=…|--unsubscribe webcal://example.org/f1.ics?token=s3cret
1|stderr|f1:2026.ics: cannot be read|f1:2026.ics -platform nosuch
1|stderr|toriv: /nonexistent/F1 2026.ics: cannot be read|file:///nonexistent/F1%202026.ics -platform nosuch
END
[ "$failures" -eq 0 ] || fail "$failures of the command lines above"

# A FIFO where the record should be is never waited for.
mkdir -p "$work/config/toriv"
mkfifo "$work/config/toriv/feeds.txt"
got=0
out=$(env XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config" \
    timeout 20 "$toriv" --subscriptions </dev/null) || got=$?
if [ "$got" -ne 0 ] || [ "$out" != "No subscriptions." ]; then
    fail "--subscriptions with a FIFO as the record: status $got, '$out'"
fi
echo "ok: toriv --subscriptions with a FIFO as the record: 0, 'No subscriptions.'"

# HOME=/ (a service, a container) gives no user's folders: nothing is made
# at the root of the machine, and a file opened is shown, not stored.
made_before=$(ls -d /.local /.config /.cache 2>/dev/null || true)
got=0
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY HOME=/ \
    "$toriv" "$season" -platform nosuch >"$work/stdout" 2>"$work/stderr" </dev/null || got=$?
grep -qF "there is no season folder" "$work/stderr" ||
    fail "HOME=/: the opened file's line does not say there is no season folder: $(cat "$work/stderr")"
[ "$(ls -d /.local /.config /.cache 2>/dev/null || true)" = "$made_before" ] ||
    fail "HOME=/: a folder was made at the root"
echo "ok: HOME=/ makes nothing at the root and stores no season"
