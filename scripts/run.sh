#!/usr/bin/env bash
# Installs what is missing, builds the system and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
build="$top/build"
bash "$top/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAMO_TESTS=OFF
echo "Built into $build/bin and $build/lib:"
ls "$build/bin" "$build/lib"
