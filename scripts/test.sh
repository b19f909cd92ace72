#!/bin/sh
# Set-up, build and the whole test suite, then the fuzz run and the suite
# under the sanitizers, ending on ctest's summary.
set -eu
cd "$(dirname "$0")/.."

scripts/setup.sh test
cmake --preset dev
cmake --build --preset dev
ctest --preset dev

# A bounded fuzz run of the position file reader (clang, libFuzzer, ASan and
# UBSan), then the whole suite again under ASan and UBSan.
cmake --preset fuzz
cmake --build --preset fuzz
ctest --preset fuzz
cmake --preset asan
cmake --build --preset asan
ctest --preset asan
