#!/usr/bin/env bash
# Runs tests of one test program again and again while spinning processes keep every processor busy,
# to show that tests with timing in them pass on a loaded machine. Not part of CI: it takes minutes
# and all processors.
#   scripts/repeat_under_load.sh <test program> <gtest filter> [runs, default 1000] [spinners, default 32]
# Prints the number of runs passed and failed; the exit code is non-zero when any run failed.
set -euo pipefail
if (($# < 2)); then
  sed -n '2,6p' "$0"
  exit 2
fi
program=$1 filter=$2 runs=${3:-1000} spinners=${4:-32}

spinning=()
stopSpinning() {
  for pid in "${spinning[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait "${spinning[@]}" 2>/dev/null || true
}
trap stopSpinning EXIT
for ((i = 0; i < spinners; ++i)); do
  bash -c 'while :; do :; done' &
  spinning+=($!)
done

log=$(mktemp)
status=0
"$program" --gtest_filter="$filter" --gtest_repeat="$runs" >"$log" 2>&1 || status=$?
passed=$(grep -c '^\[       OK \]' "$log" || true)
failed=$(grep -cE '^\[  FAILED  \] .*\([0-9]+ ms\)$' "$log" || true)
echo "$filter: $passed passed, $failed failed in $runs runs under $spinners spinning processes"
if ((failed > 0 || status != 0)); then
  grep -B2 -A12 'Failure' "$log" | head -60
  echo "(full output: $log)"
  exit 1
fi
rm -f "$log"
