#!/usr/bin/env bash
# Installs what is missing, builds the system and runs it: the simulated camera with one camera
# plugged in, and the whiteboard with all plug-ins. The document-camera plug-in registers the camera
# control on installation; its open action ("Insert" menu) starts the camera player, which streams
# the live picture into a camera page. The handwriting plug-in reads with the ink objects, which are
# registered first as the system's recognizers. Without a display the whiteboard runs on a virtual screen
# (Xvfb), opens a camera page by script, draws a pen stroke over the picture and leaves a screenshot of
# the whole screen behind.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
build="$top/build"
bash "$top/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAMO_TESTS=OFF
bash "$top/scripts/install.sh" "$build"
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
  # The whiteboard takes its commands on its standard input; the pen stroke is real pointer input,
  # and the screenshot is of the whole virtual screen. The player leaves a moment after the
  # whiteboard: the virtual screen stays until it has gone.
  xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    set -u
    build=$1 shot=$2
    commands=$(mktemp -u) answers=$(mktemp)
    mkfifo "$commands"
    "$build/bin/Velliqor" --script - <"$commands" >"$answers" &
    host=$!
    exec 3>"$commands"
    ask() {  # runs one command and waits for its end (up to a minute); its answer goes to $reply
      local from=$(( $(wc -l <"$answers") + 1 ))
      echo "$1" >&3
      for _ in $(seq 600); do tail -n +$from "$answers" | grep -qxE "(ok|FAILED) $1" && break; sleep 0.1; done
      reply=$(tail -n +$from "$answers" | grep -E "^$1 " | tail -1 | cut -d" " -f$(( $(wc -w <<<"$1") + 1 ))-)
      tail -n +$from "$answers" | grep -qx "ok $1"
    }
    centre() { ask "where $1"; read -r x y w h _ <<<"$reply"; echo $((x + w / 2)) $((y + h / 2)); }
    # The camera control is registered when the plug-in is first installed: "Insert" is offered once
    # that has finished.
    for _ in $(seq 100); do ask "trigger zamo.open" && break; sleep 0.2; done
    sleep 3
    xdotool mousemove $(centre "tool pen") click 1
    ask "where window"; read -r x y w h _ <<<"$reply"
    cx=$((x + w / 2)) cy=$((y + h / 2))
    xdotool mousemove $((cx - 150)) $((cy - 60)) mousedown 1
    for step in 1 2 3 4; do sleep 0.05; xdotool mousemove $((cx - 150 + 75 * step)) $((cy - 60 + 30 * step)); done
    xdotool mouseup 1
    sleep 1
    import -window root "$shot"
    ask quit
    wait $host; status=$?
    rm -f "$commands" "$answers"
    for _ in $(seq 50); do pgrep -x -U "$(id -u)" ZamoPlayer >/dev/null || break; sleep 0.1; done
    exit $status' run "$build" "$shot"
  echo "No display: the whiteboard ran on a virtual screen; the whole screen with its camera page is in $shot"
fi
