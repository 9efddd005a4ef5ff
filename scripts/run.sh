#!/usr/bin/env bash
# Installs what is missing, builds the system and starts the simulated camera and the camera player.
# Without a display the player runs on a virtual screen (Xvfb) for a while.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
build="$top/build"
bash "$top/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAMO_TESTS=OFF
# The simulated camera with one camera plugged in, and the player in window mode, which opens the
# camera at start and shows its live picture. The camera control is registered for the player first.
"$build/bin/regsvr32" /s "$build/lib/ZM_ZozivoravIvu.so"
"$build/bin/camsim" --plug 1 &
camsim_pid=$!
trap 'kill "$camsim_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  "$build/bin/camsim" --send list >/dev/null 2>&1 && break
  sleep 0.1
done
if [ -n "${DISPLAY:-}" ]; then
  "$build/bin/ZamoPlayer" /window ""
else
  echo "No display: the player runs on a virtual screen (Xvfb) for 15 seconds."
  xvfb-run -a -s "-screen 0 1280x800x24" timeout 15 "$build/bin/ZamoPlayer" /window "" || true
fi
