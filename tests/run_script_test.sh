#!/bin/sh
# scripts/run.sh without a display, where the picture it writes instead
# cannot be made: it says why and fails, rather than ending in silence.
# The set-up, the build and the snapshot tool are stand-ins in a copy of
# the checkout, so that nothing is installed or built.
#   run_script_test.sh SOURCE_DIR
set -eu
source_dir=$1
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP PIPE

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

mkdir -p "$work/checkout/scripts" "$work/checkout/build/run" "$work/bin"
cp "$source_dir/scripts/run.sh" "$work/checkout/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$work/checkout/scripts/setup.sh"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/cmake"
printf '#!/bin/sh\necho "toriv-snapshot: cannot write %s: Permission denied" >&2\nexit 1\n' '$2' \
    >"$work/checkout/build/run/toriv-snapshot"
chmod +x "$work/checkout/scripts/setup.sh" "$work/bin/cmake" "$work/checkout/build/run/toriv-snapshot"

status=0
env -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin:$PATH" sh "$work/checkout/scripts/run.sh" \
    >"$work/out" 2>"$work/err" || status=$?
[ "$status" -ne 0 ] || fail "run.sh passed: $(cat "$work/out")"
grep -q "cannot write .*toriv-today.png: Permission denied" "$work/err" ||
    fail "run.sh does not show the snapshot's error: $(cat "$work/err")"
echo "run.sh, status $status: $(tr '\n' ' ' <"$work/err")"
