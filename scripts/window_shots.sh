#!/usr/bin/env bash
# Screenshots of the game in a real window, in both looks, at a screen size:
#   scripts/window_shots.sh WIDTH HEIGHT OUT_DIR [GAME_DIR]
# Starts an X server of that size (Xvfb) with a window manager, plays a short
# tour (main menu, options, high scores, new game, a board) in the sharp look and in
# the classic one, and writes OUT_DIR/<look>_<screen>.png. Needs xvfb, openbox,
# xdotool and imagemagick's import (scripts/setup.sh --test installs them).
set -euo pipefail
width=$1 height=$2 out=$3
root=$(cd "$(dirname "$0")/.." && pwd)
game=${4:-$root/build/game}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 "${width}x${height}x24" -nolisten tcp >/dev/null 2>&1 &
sleep 1
DISPLAY=$display openbox >/dev/null 2>&1 &
sleep 1

# Board coordinates to the screen's: the 800x600 board is fitted to the
# full-screen window and centred.
to_screen() {
    python3 - "$1" "$2" "$width" "$height" <<'PY'
import sys
bx, by, w, h = map(int, sys.argv[1:])
s = min(w / 800, h / 600)
print(round((w - 800 * s) / 2 + (bx + 0.5) * s), round((h - 600 * s) / 2 + (by + 0.5) * s))
PY
}
click() {
    read -r x y < <(to_screen "$1" "$2")
    DISPLAY=$display xdotool mousemove "$x" "$y" click 1
}
shot() { DISPLAY=$display import -window root "$out/$1.png"; }

for look in sharp classic; do
    # A game folder of its own, with the look in its settings.ini: the
    # player's files and the build's are never touched.
    copy="$work/game-$look"
    mkdir -p "$copy"
    cp -r "$game"/. "$copy"/
    rm -f "$copy"/*.sav "$copy"/settings.ini "$copy"/velmar.lock
    python3 "$root/assets/config/make_config.py" "$copy/velmar.cfg" "$work/cfg.stamp" >/dev/null
    printf 'look = %s\n' "$look" > "$copy/settings.ini"
    HOME=$work DISPLAY=$display SDL_AUDIODRIVER=dummy "$copy/velmar" >/dev/null 2>&1 &
    pid=$!
    sleep 4
    DISPLAY=$display xdotool key Escape
    sleep 3
    shot "${look}_main_menu"
    click 400 312 # Options
    sleep 3
    shot "${look}_options"
    DISPLAY=$display xdotool key Escape
    sleep 3
    click 400 384 # High Scores
    sleep 3
    shot "${look}_high_scores"
    DISPLAY=$display xdotool key Escape
    sleep 3
    click 400 240 # New Game
    sleep 3
    click 149 253 # the first picture
    sleep 1
    shot "${look}_new_game"
    click 670 560 # Play
    sleep 5
    read -r x y < <(to_screen 400 300)
    DISPLAY=$display xdotool mousemove "$x" "$y"
    sleep 1
    shot "${look}_play"
    kill "$pid"
    wait "$pid" || true
done
