#!/usr/bin/env bash
# Installs what is missing, builds the system and runs it: the simulated camera with one camera
# plugged in, and the whiteboard with all plug-ins. The document-camera plug-in registers the camera
# control on installation; its open action ("Insert" menu) starts the camera player, which streams
# the live picture into a camera page. Without a display the whiteboard runs on a virtual screen
# (Xvfb), opens a camera page by script and leaves a screenshot behind.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
build="$top/build"
bash "$top/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAMO_TESTS=OFF
export ZAMO_BIN_DIR="$build/bin" ZAMO_PLUGIN_DIR="$build/plugins"

"$build/bin/camsim" --plug 1 &
camsim_pid=$!
trap '"$build/bin/camsim" --send stop >/dev/null 2>&1 || kill "$camsim_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  "$build/bin/camsim" --send list >/dev/null 2>&1 && break
  sleep 0.1
done

if [ -n "${DISPLAY:-}" ]; then
  "$build/bin/Velliqor"
else
  shot="$build/camera-page.png"
  # The player leaves a moment after the whiteboard: the virtual screen stays until it has gone.
  xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    "$1" --script "$2"; status=$?
    for _ in $(seq 50); do pgrep -x -U "$(id -u)" ZamoPlayer >/dev/null || break; sleep 0.1; done
    exit $status' run "$build/bin/Velliqor" "wait 500; trigger zamo.open; wait 5000; screenshot $shot; quit"
  echo "No display: the whiteboard ran on a virtual screen; its camera page is in $shot"
fi
