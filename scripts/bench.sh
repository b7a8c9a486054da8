#!/usr/bin/env bash
# Installs what is missing, builds the game as it ships (with the benchmark
# runner) and prints every performance figure beside its limit, then the CPU
# time the game takes in a real window (scripts/window_bench.py, on Xvfb).
#
#   scripts/bench.sh [--window-only] [--compare GAME_DIR] [RUNNER ARGUMENTS...]
#
# --window-only skips the runner's figures; --compare measures the window
# figures of a second game folder (another build of the game) in the same run.
# Other arguments go to the runner (e.g. --benchmark_filter=frame/).
set -euo pipefail
cd "$(dirname "$0")/.."
window_only=0
compare=()
runner_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --window-only) window_only=1 ;;
    --compare) compare=(--compare "$2"); shift ;;
    *) runner_args+=("$1") ;;
  esac
  shift
done
bash scripts/setup.sh --test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)"
if [ "$window_only" -eq 0 ]; then
  ./build/bin/velmar_bench ${runner_args[@]+"${runner_args[@]}"}
fi
# The Debian interpreter, whose imaging module setup.sh installs.
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
echo
echo "CPU time of the game in a real window (share of one core over 10 s):"
exec "$python" scripts/window_bench.py --game build/game ${compare[@]+"${compare[@]}"}
