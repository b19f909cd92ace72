#!/bin/sh
# run_fuzzer.sh FUZZER SCRATCH_CORPUS SEED_CORPUS SECONDS
# Runs a libFuzzer target for a bounded time from the seeds. Any crash, hang
# (one input over 5 s), leak or failed property fails the run; the input that
# caused it stays next to the scratch corpus as crash-*, timeout-* or leak-*.
# The whole log goes to SCRATCH_CORPUS.log; the summary is printed.
set -u
fuzzer=$1 scratch=$2 seeds=$3 seconds=$4
mkdir -p "$scratch"
cd "$(dirname "$scratch")" || exit 1
log="$scratch.log"
"$fuzzer" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=1024 -max_len=1024 \
    -print_final_stats=1 "$scratch" "$seeds" >"$log" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "fuzzer failed with status $status; full log: $log"
    exit 1
fi
grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^Done|^stat::' "$log"
