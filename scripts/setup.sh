#!/usr/bin/env bash
# Installs every Debian package the game, its tools and its tests need.
# Safe to run again: apt-get only adds what is missing.
set -euo pipefail
packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libx11-dev
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libexif-dev nettle-dev libfontconfig-dev
  fonts-liberation2 fonts-droid-fallback timgm6mb-soundfont
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool openbox
  python3 python3-pil python3-numpy fluidsynth
  clang libclang-rt-14-dev
  desktop-file-utils appstream dpkg-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
