#!/usr/bin/env bash
# Installs the Debian packages the project needs; apt-get only adds what is missing.
#
#   scripts/setup.sh            what building and playing the game needs (scripts/play.sh)
#   scripts/setup.sh --test     that and the test tools as well (scripts/test.sh)
set -euo pipefail
# Building the game and its content, and what the game opens when it runs.
packages=(
  build-essential cmake pkg-config ccache
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libx11-dev
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libexif-dev nettle-dev libfontconfig-dev liblcms2-dev
  python3 python3-pil python3-numpy
  fonts-liberation2 fonts-droid-fallback timgm6mb-soundfont
)
if [ "${1:-}" = "--test" ]; then
  packages+=(
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdotool openbox
    clang libclang-rt-14-dev
    desktop-file-utils appstream dpkg-dev lintian
  )
elif [ $# -gt 0 ]; then
  echo "usage: scripts/setup.sh [--test]" >&2
  exit 2
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "setup: missing ${missing[*]}; run this as root (su -c 'bash scripts/setup.sh${1:+ $1}') or install sudo" >&2
      exit 1
    fi
    SUDO="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
