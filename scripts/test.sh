#!/bin/sh
# Set-up, build and the whole test suite, then the fuzz run and the suite
# under the sanitizers, ending on ctest's summary and each stage's wall time
# (the lines "test.sh: …", which CI gathers from every run).
set -eu
cd "$(dirname "$0")/.."

started=$(date +%s)
times=""
# stage NAME COMMAND...: runs the command and notes how long it took.
stage() {
    name=$1
    shift
    stage_start=$(date +%s)
    "$@"
    seconds=$(($(date +%s) - stage_start))
    echo "test.sh: $name: $seconds s"
    times="$times
test.sh: $name: $seconds s"
}

stage "set-up" scripts/setup.sh test
stage "dev configure" cmake --preset dev
stage "dev build" cmake --build --preset dev
stage "dev tests" ctest --preset dev

# A bounded fuzz run of everything read from outside (clang, libFuzzer, ASan
# and UBSan), then the whole suite again under ASan and UBSan.
stage "fuzz configure" cmake --preset fuzz
stage "fuzz build" cmake --build --preset fuzz
stage "fuzz run" ctest --preset fuzz
stage "asan configure" cmake --preset asan
stage "asan build" cmake --build --preset asan
stage "asan tests" ctest --preset asan

echo "test.sh: each stage's wall time:$times"
echo "test.sh: all: $(($(date +%s) - started)) s"
