#!/usr/bin/env bash
# Installs what is missing, builds the game folder and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only the game and its content: the tests and benchmarks wait for scripts/test.sh.
cmake --build build -j"$(nproc 2>/dev/null || echo 2)" --target velmar velmar_content velmar_install_files
exec ./build/game/velmar
