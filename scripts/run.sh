#!/usr/bin/env bash
# Installs what is missing, builds the system and starts the whiteboard with its plug-ins.
# Without a display the whiteboard runs on a virtual screen (Xvfb) for a scripted tour and leaves
# a screenshot behind.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
build="$top/build"
bash "$top/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAMO_TESTS=OFF
export ZAMO_PLUGIN_DIR="$build/plugins"
if [ -n "${DISPLAY:-}" ]; then
  exec "$build/bin/Velliqor"
fi
shot="$build/whiteboard.png"
xvfb-run -a -s "-screen 0 1280x800x24" "$build/bin/Velliqor" --script "wait 500; screenshot $shot; quit"
echo "No display: the whiteboard ran on a virtual screen; its picture is $shot"
