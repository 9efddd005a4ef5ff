#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# checks the message round-trip limit in an optimised build, then runs every test: each test case in
# its own process, and each test program once whole (the tests labelled `whole`). Extra arguments go
# to ctest (for example -L unit, -LE whole or -R Registry). The output ends with ctest's summary; the
# exit code is non-zero when a test or the limit check failed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
build="$top/build-asan"
bash "$top/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAMO_SANITIZE=ON

# The message round trip has a cost limit that only an optimised build can show: check it there.
bench="$top/build-bench"
cmake -S "$top" -B "$bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAMO_TESTS=OFF >/dev/null
cmake --build "$bench" --parallel "$(nproc)" --target messages_bench
limit=0
"$bench/bin/messages_bench" --benchmark_min_time=0.05 | tee "$bench/messages_bench.txt" || limit=$?

cd "$build"
tests=0
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@" || tests=$?
# Repeated here so that the end of the output shows every failure.
if ((limit != 0)); then
  echo "The message round-trip check FAILED (exit $limit):"
  grep -E "round trip|one-way" "$bench/messages_bench.txt" || true
fi
exit $((tests != 0 ? tests : limit))
