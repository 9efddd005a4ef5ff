#!/usr/bin/env bash
# install.sh <build-dir>: what an installation does for the user who runs the system. The ink
# objects stand for the operating system's handwriting recognizers: they are registered in the
# user's registry (with the recognizers whose models are there), so that the handwriting plug-in
# finds them; without them the board has no recognizer to offer.
set -euo pipefail
build=$1
"$build/bin/regsvr32" /s "$build/lib/InkObjects.so"
