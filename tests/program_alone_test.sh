#!/bin/sh
# The program alone configures without the tests' and benchmarks' libraries:
# "cmake -S . -B b -DBUILD_TESTING=OFF" on a machine that has neither
# GoogleTest nor Google Benchmark (hidden here from CMake) configures, and
# the benchmarks, off with the tests, still need their library when asked for.
#   program_alone_test.sh SOURCE_DIR CMAKE
set -eu
source_dir=$1
cmake=$2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP PIPE

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

n=0
# OPTIONS  expected: ok, or the words that stop the configure step
while IFS='|' read -r options expected; do
    n=$((n + 1))
    status=0
    # shellcheck disable=SC2086 # the options are split as a shell would
    "$cmake" -S "$source_dir" -B "$work/build$n" -G Ninja $options \
        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
        >"$work/log" 2>&1 || status=$?
    if [ "$expected" = ok ]; then
        [ "$status" -eq 0 ] || fail "$options: the configure step failed: $(cat "$work/log")"
    else
        [ "$status" -ne 0 ] || fail "$options: the configure step passed"
        # CMake wraps its messages: the words are looked for across lines.
        tr -s '\n ' '  ' <"$work/log" | grep -q "$expected" || fail "$options: no '$expected' in: $(cat "$work/log")"
    fi
    echo "$options: $expected"
done <<'END'
-DBUILD_TESTING=OFF|ok
-DBUILD_TESTING=OFF -DTORIV_BUILD_BENCH=ON|find_package for module benchmark
END
