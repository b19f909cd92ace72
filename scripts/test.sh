#!/bin/sh
# Set-up, build and the whole test suite, ending on ctest's summary.
set -eu
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset dev
cmake --build --preset dev
ctest --preset dev
