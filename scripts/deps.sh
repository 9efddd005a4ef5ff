#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config
  qtbase5-dev qttools5-dev-tools qttools5-dev libqt5xml5
  libboost-dev libsqlite3-dev libjpeg62-turbo-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libxcb1-dev
  xvfb xauth procps xdotool x11-utils xcompmgr imagemagick openbox
  libzinnia-dev tegaki-zinnia-japanese tegaki-zinnia-simplified-chinese
  fonts-noto-cjk
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
