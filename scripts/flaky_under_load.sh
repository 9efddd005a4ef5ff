#!/usr/bin/env bash
# Runs the tests that once failed now and then on a busy machine many times in a row, while spinning
# processes keep every core busy. Not part of CI: a full run takes a long while.
#   scripts/flaky_under_load.sh [runs] [spinners] [build folder] [pattern]
# Defaults: 1000 runs, 32 spinners, build-asan. The entries run side by side. An entry repeats its
# tests in one process; an entry marked "each" (the screen tests) starts a process per run and keeps
# the test folder of a failed run (screen captures, the host's and the player's log) in the logs
# folder. Exit code non-zero when any run failed.
# The pulled-camera screen tests, 200 runs beside 8 spinners:
#   scripts/flaky_under_load.sh 200 8 build-asan ShownPageTroubleTest
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-1000}
spinners=${2:-32}
build=$(cd "${3:-$top/build-asan}" && pwd)
only=${4:-.}  # runs only the tests whose "program filter" line matches this extended pattern
logs=$(mktemp -d)
echo "logs in $logs"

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
# The shown camera page in trouble (a killed, stopped or starved player, a pulled camera): each test on
# each desktop is an entry of its own.
for test in PauseOnAKilledPlayerStartsANewOneAtOnce PauseOnAKilledPlayerWithThePulledCameraSaysSoOnceAndShowsTheWhiteboard \
  APulledCameraIsToldAndTheReplugPlaysAgain APlayThatFailsIsToldAndTheNextPlayPlays \
  AStoppedPlayerHoldsNeitherTheHostNorThePictureOnceItGoesOn; do
  for desktop in PlainX WithOpenbox; do
    tests+=("documentcamera_trouble_tests Screens/ShownPageTroubleTest.$test/$desktop each")
  done
done
chosen=()
for entry in "${tests[@]}"; do grep -qE -- "$only" <<<"$entry" && chosen+=("$entry"); done
tests=("${chosen[@]}")

logOf() { local name=${2//\//_}; echo "$logs/$1.${name//\*/all}.log"; }

# A process per run; the test folder of a failed run stays beside the log, under a short name (the
# sockets of the programs under test live below it, and their paths have a small limit).
runEach() {
  local program=$1 filter=$2 log=$3 entry=$4 run folder status load
  for ((run = 1; run <= runs; run++)); do
    folder="$logs/$entry.$run"
    mkdir -p "$folder"
    status=0
    TMPDIR="$folder" ZAMO_KEEP_TEST_DIR=1 "$build/bin/$program" --gtest_filter="$filter" >"$folder/output" 2>&1 || status=$?
    cat "$folder/output" >>"$log"
    # The machine's load beside each outcome: a stall of the whole machine fails every entry at once.
    load=$(cut -d' ' -f1-3 /proc/loadavg)
    if ((status == 0)); then
      echo "[==========] run $run ended at $(date +%T), load $load" >>"$log"
      rm -rf "$folder"
    else
      echo "[==========] run $run ended, failed with exit $status at $(date +%T), load $load (kept: $folder)" >>"$log"
    fi
  done
}

running=()
for i in "${!tests[@]}"; do
  read -r program filter mode <<<"${tests[$i]}"
  log=$(logOf "$program" "$filter")
  if [[ ${mode:-} == each ]]; then
    : >"$log"
    runEach "$program" "$filter" "$log" "$i" &
  else
    "$build/bin/$program" --gtest_filter="$filter" --gtest_repeat="$runs" >"$log" 2>&1 &
  fi
  running+=($!)
done
failed=0
for i in "${!running[@]}"; do
  read -r program filter mode <<<"${tests[$i]}"
  status=0
  wait "${running[$i]}" || status=$?
  log=$(logOf "$program" "$filter")
  if [[ ${mode:-} == each ]]; then
    repeated=$(grep -c '^\[==========\] run .* ended' "$log" || true)
    failures=$(grep -c '^\[==========\] run .* ended, failed' "$log" || true)
  else
    repeated=$(grep -c '^\[==========\] .* ran\.' "$log" || true)
    failures=$(grep -c '^\[  FAILED  \] .*ms)$' "$log" || true)
  fi
  echo "$program $filter: $repeated of $runs repetitions ran, $failures failed, exit $status (log $log)"
  if ((status != 0 || failures != 0 || repeated != runs)); then failed=1; fi
done
exit $failed
