#!/bin/sh
# Makes the pictures of the sharp look in docs/sharp/ again: the shots of
# tour.drive at k = 2, in a fresh game folder as sharp_look_test.cpp has it.
#   tests/data/sharp/make_pictures.sh [BUILD_DIR]   (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
game="$build/game"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in velmar.dxg sounds.dxg fonts Music; do ln -s "$game/$name" "$work/$name"; done
cp "$game/velmar.cfg" "$work/"
mkdir "$work/Images"
cp "$game/Images/Balloons.jpg" "$game/Images/Lighthouse.jpg" "$work/Images/"
mkdir -p "$root/docs/sharp"
cd "$root/docs/sharp"
"$build/bin/velmar-drive" --seed 8 --scale 2 --check-screen "$work" "$here/tour.drive"
