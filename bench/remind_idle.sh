#!/bin/sh
# The reminders' companion between two reminders (see bench/README.md): from
# its start to its timer armed, with the season cache warm; then, idle for
# SECONDS, its context switches (/proc/PID/status) and system calls
# (strace -c); and its peak resident memory, with every shipped season and
# a season file whose next session is a day away, with what that memory is
# made of, mapping by mapping. On a private session bus that starts no
# service.
# Usage: bench/remind_idle.sh [BUILD_DIR] [SECONDS]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/release}
seconds=${2:-120}
if [ -z "${TORIV_BENCH_BUS:-}" ]; then
    exec env TORIV_BENCH_BUS=1 dbus-run-session --config-file=tests/lib/session_bus.conf -- sh "$0" "$build" "$seconds"
fi
remind=$(realpath "$build/toriv-remind")
# A program just linked has its pages dirty in the page cache until they are
# written back, and they would count as its own; write them now.
sync "$remind"
work=$(mktemp -d)
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP PIPE

# A runtime folder of its own, for the companion's one-a-user lock.
export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data" \
    XDG_CACHE_HOME="$work/cache" XDG_DATA_DIRS=/usr/local/share:/usr/share XDG_RUNTIME_DIR="$work/run"
mkdir -p "$work/config/autostart" "$work/config/toriv" "$work/data/toriv/seasons" "$work/run"
echo "[Desktop Entry]" >"$work/config/autostart/toriv-remind.desktop"
printf 'minutes=30\nsessions=all\n' >"$work/config/toriv/reminders.conf"
sed "s/^DTSTART:2026/DTSTART:$(date -u -d '+1 year' +%Y)/" tests/season_files/utc_2026.ics \
    >"$work/data/toriv/seasons/next.ics"
next=$(date -u -d '+1 day' +%Y%m%dT%H%M%SZ)
cat >>"$work/data/toriv/seasons/next.ics" <<ICS
BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//toriv bench//EN
BEGIN:VEVENT
UID:q@toriv.bench
DTSTAMP:20260101T000000Z
DTSTART:$next
SUMMARY:F1: Qualifying (Japanese Grand Prix)
END:VEVENT
END:VCALENDAR
ICS

# A first run fills the season cache.
"$remind" >/dev/null 2>&1 </dev/null &
pid=$!
sleep 3
kill "$pid"
wait "$pid" 2>/dev/null || true

# Start to timer armed, from the trace's own clock.
timeout -s INT 3 strace -f --seccomp-bpf -ttt -e trace=execve,timerfd_settime -o "$work/start.trace" "$remind" \
    >/dev/null 2>&1 </dev/null || true
traced=$(awk 'NR == 1 {print $1}' "$work/start.trace")
[ -z "$traced" ] || kill "$traced" 2>/dev/null || true
awk '/execve\(/ && !t0 {t0 = $2} /TFD_TIMER_ABSTIME/ {printf "start to timer armed: %.1f ms (strace stopping on those two calls only)\n", ($2 - t0) * 1000; found = 1; exit}
     END {if (!found) print "the timer was never armed"}' "$work/start.trace"
sleep 0.5

# Idle: untraced while it settles, then counted.
"$remind" >/dev/null 2>"$work/stderr" </dev/null &
pid=$!
sleep 3
switches() { awk '/ctxt_switches/ {n += $2} END {print n}' "/proc/$pid/status"; }
# Context switches untraced (attaching strace would make its own), then
# system calls under strace, each over SECONDS.
before=$(switches)
sleep "$seconds"
after=$(switches)
echo "idle $seconds s: $((after - before)) context switches, voluntary and not"
timeout -s INT "$seconds" strace -c -p "$pid" -o "$work/idle.strace" 2>/dev/null || true
[ -z "${TORIV_BENCH_TRACE:-}" ] || timeout -s INT 10 strace -ttt -p "$pid" >&2 || true
calls=$(awk '$NF == "total" {print $4}' "$work/idle.strace")
echo "idle $seconds s: ${calls:-0} system calls"
[ "${calls:-0}" -eq 0 ] || cat "$work/idle.strace" >&2
grep -E 'VmHWM|VmRSS' "/proc/$pid/status"
grep -E '^(Rss|Pss|Anonymous|Private_Dirty)' "/proc/$pid/smaps_rollup" 2>/dev/null || true
# What the peak is made of (the companion is idle, so what is resident now
# is its peak): the process's own pages (the heap, other anonymous memory
# and the stack, and the pages of libraries it wrote to: their relocated
# data), and the pages mapped from files, chiefly libraries' code and
# read-only data, shared with every other program that maps them; each
# file's share, and of it the pages written to.
awk -v peak="$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")" '
    /^[0-9a-f]+-[0-9a-f]+ / {name = (NF >= 6 ? $6 : "[anonymous]"); file = (name !~ /^\[/)}
    /^Rss:/ {rss[name] += $2; if (file) mapped += $2; else own += $2}
    /^Private_Dirty:/ {dirty[name] += $2; if (file) written += $2}
    END {
        printf "peak RSS %.1f MB (VmHWM %d kB; target 12 MB): its own %.2f MB (heap %d kB, other anonymous and the stack %d kB, libraries\047 written pages %d kB); mapped from files %.2f MB, less those written to\n",
            peak / 1000, peak, (own + written) / 1000, rss["[heap]"], own - rss["[heap]"], written, (mapped - written) / 1000
        print "resident, by mapping (kB resident, of it private dirty):"
        fflush()
        for (n in rss) if (rss[n] >= 40) printf "%7d %6d  %s\n", rss[n], dirty[n], n | "sort -rn"; else rest += rss[n]
        close("sort -rn")
        printf "%7d %6s  the rest (mappings under 40 kB each)\n", rest, ""
    }' "/proc/$pid/smaps"
