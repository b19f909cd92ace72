#!/bin/sh
# run_fuzzer.sh FUZZER SCRATCH_CORPUS SEED_CORPUS SECONDS
# Runs a libFuzzer target for a bounded time from the seeds; any crash, hang
# (a single input over 5 s), leak or failed property fails the run, and the
# input that caused it is kept in the build tree as crash-*/timeout-*.
set -eu
fuzzer=$1 scratch=$2 seeds=$3 seconds=$4
mkdir -p "$scratch"
cd "$(dirname "$scratch")"
exec "$fuzzer" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=1024 -max_len=1024 \
    -print_final_stats=1 "$scratch" "$seeds"
