#!/bin/sh
# run_fuzzer.sh FUZZER SCRATCH_CORPUS SEED_CORPUS SECONDS [MAX_LEN [TIMEOUT]]
# Runs a libFuzzer target for a bounded time from the seeds, on inputs of up
# to MAX_LEN bytes (1024 unless given). Any crash, hang (one input over
# TIMEOUT seconds, 5 unless given), leak or failed property fails the run;
# the input that caused it stays next to the scratch corpus as crash-*,
# timeout-* or leak-*.
# The whole log goes to SCRATCH_CORPUS.log; the summary is printed.
set -u
fuzzer=$1 scratch=$2 seeds=$3 seconds=$4 max_len=${5:-1024} timeout=${6:-5}
mkdir -p "$scratch"
cd "$(dirname "$scratch")" || exit 1
log="$scratch.log"
"$fuzzer" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=1024 -max_len="$max_len" \
    -print_final_stats=1 "$scratch" "$seeds" >"$log" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "fuzzer failed with status $status; full log: $log"
    exit 1
fi
grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^Done|^stat::' "$log"
