#!/usr/bin/env bash
# Runs the tests that once failed now and then on a busy machine many times in a row, while spinning
# processes keep every core busy. Not part of CI: a full run takes a long while.
#   scripts/flaky_under_load.sh [runs] [spinners] [build folder] [pattern]
# Defaults: 1000 runs, 32 spinners, build-asan. Each test program runs its tests repeated in one
# process; the programs run side by side. Exit code non-zero when any run failed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-1000}
spinners=${2:-32}
build=${3:-$top/build-asan}
only=${4:-.}  # runs only the tests whose "program filter" line matches this extended pattern
logs=$(mktemp -d)

spinning=()
stop_spinning() {
  for pid in "${spinning[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait "${spinning[@]}" 2>/dev/null || true
}
trap stop_spinning EXIT
for ((i = 0; i < spinners; i++)); do
  (while :; do :; done) &
  spinning+=($!)
done

# The environment that the project's test registration gives every test program.
export QT_QPA_PLATFORM=offscreen ZAMO_BIN_DIR="$build/bin" ZAMO_LIB_DIR="$build/lib" ZAMO_SOURCE_DIR="$top"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0
export LSAN_OPTIONS="suppressions=$top/cmake/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

tests=(
  "devicecontrol_slow_tests Models/LateReply.IsDroppedWithTheOldChannel/*"
  "player_tests ReceiverStart.PlayerWithoutReceiverGivesUpTheSingleInstanceMutex"
  "player_tests FramePixels.APictureTakenIsNeverTornNorChangedWhileThePlayerGoesOn"
)
chosen=()
for entry in "${tests[@]}"; do grep -qE -- "$only" <<<"$entry" && chosen+=("$entry"); done
tests=("${chosen[@]}")
running=()
for entry in "${tests[@]}"; do
  read -r program filter <<<"$entry"
  suite=${filter%%.*}; log="$logs/$program.${suite//\//_}.log"
  "$build/bin/$program" --gtest_filter="$filter" --gtest_repeat="$runs" >"$log" 2>&1 &
  running+=($!)
done
failed=0
for i in "${!running[@]}"; do
  read -r program filter <<<"${tests[$i]}"
  status=0
  wait "${running[$i]}" || status=$?
  suite=${filter%%.*}; log="$logs/$program.${suite//\//_}.log"
  repeated=$(grep -c '^\[==========\] .* ran\.' "$log" || true)
  failures=$(grep -c '^\[  FAILED  \] .*ms)$' "$log" || true)
  echo "$program $filter: $repeated of $runs repetitions ran, $failures test runs failed, exit $status (log $log)"
  if ((status != 0 || failures != 0 || repeated != runs)); then failed=1; fi
done
exit $failed
