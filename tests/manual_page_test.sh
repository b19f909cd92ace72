#!/bin/sh
# The manual page as man shows it with no locale (ASCII) and in a UTF-8
# one: formatted without a single warning, and every option described in
# both (the Japanese examples stand only where the terminal can show them).
#   manual_page_test.sh PAGE
set -eu
page=$1
if ! command -v man >/dev/null 2>&1; then
    echo "skipped: man is not installed (package man-db)"
    exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP PIPE
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for locale in "" C.UTF-8; do
    env -i PATH=/usr/bin:/bin MANWIDTH=80 ${locale:+LANG=$locale} man -l "$page" >"$work/page" 2>"$work/warnings" ||
        fail "man failed with LANG=${locale:-none}: $(cat "$work/warnings")"
    [ ! -s "$work/warnings" ] || fail "warnings with LANG=${locale:-none}: $(head -n 5 "$work/warnings")"
    for words in "Print the next session in one line" "Hovering a day lists its sessions"; do
        tr -s ' \n' ' ' <"$work/page" | grep -qF -- "$words" || fail "no '$words' with LANG=${locale:-none}"
    done
    echo "ok: LANG=${locale:-none}: no warning, every example described"
done
