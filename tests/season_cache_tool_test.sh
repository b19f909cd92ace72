#!/bin/sh
# toriv-season-cache as the build and a person run it: --help gives the
# usage on stdout and exit 0, an unknown option the usage on stderr and
# exit 2, and neither writes a file; an OUTPUT that cannot be written is
# said, with exit 1; the cache it writes is the same bytes every time.
#   season_cache_tool_test.sh TORIV_SEASON_CACHE SEASON_FILE
set -eu
tool=$1
season=$2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP PIPE
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
cd "$work"
for row in "0 stdout --help" "2 stderr --no-such-option" "2 stderr -x"; do
    set -- $row
    got=0
    "$tool" "$3" "$season" >stdout 2>stderr || got=$?
    [ "$got" -eq "$1" ] || fail "$3: exit status $got, not $1"
    grep -q "^usage: toriv-season-cache " "$2" || fail "$3: no usage on $2: $(cat "$2")"
    [ "$(ls)" = "$(printf 'stderr\nstdout')" ] || fail "$3: wrote $(ls)"
    echo "ok: $3: exit $1, the usage on $2, no file written"
done
mkdir out
"$tool" out/seasons.cache "$season" || fail "the cache was not written"
"$tool" out/again.cache "$season" || fail "the cache was not written again"
cmp -s out/seasons.cache out/again.cache || fail "two caches of the same file differ"
[ "$(ls -A out)" = "$(printf 'again.cache\nseasons.cache')" ] || fail "left beside the cache: $(ls -A out)"
echo "ok: the same bytes every time, nothing left beside them"
touch blocker
got=0
"$tool" blocker/seasons.cache "$season" 2>stderr || got=$?
[ "$got" -eq 1 ] && grep -qF "toriv-season-cache: cannot write blocker/seasons.cache" stderr ||
    fail "an unwritable OUTPUT: exit status $got, stderr: $(cat stderr)"
echo "ok: an unwritable OUTPUT: said, exit 1"
echo "all passed"
