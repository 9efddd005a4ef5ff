#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test, then checks the message round-trip limit in an optimised build. Extra arguments go
# to ctest (for example -L unit or -R Registry).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
build="$top/build-asan"
bash "$top/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAMO_SANITIZE=ON
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"

# The message round trip has a cost limit that only an optimised build can show: check it there.
bench="$top/build-bench"
cmake -S "$top" -B "$bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZAMO_TESTS=OFF >/dev/null
cmake --build "$bench" --parallel "$(nproc)" --target messages_bench
"$bench/bin/messages_bench" --benchmark_min_time=0.05
