#!/usr/bin/env bash
# Installs what is missing, builds the game as it ships (with the benchmark
# runner) and prints every performance figure beside its limit. Extra
# arguments go to the runner (e.g. --benchmark_filter=frame/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)"
exec ./build/bin/velmar_bench "$@"
