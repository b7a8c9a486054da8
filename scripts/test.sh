#!/usr/bin/env bash
# Installs what is missing, builds the game and its tools, and runs every test:
# once in the normal build and once under AddressSanitizer and
# UndefinedBehaviorSanitizer; then fuzzes each file reader for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=${VELMAR_JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
# The window test needs an X display: without one, the normal build's tests run
# inside a virtual one, so nothing is skipped on a machine without a desktop.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build --output-on-failure -j"$jobs"
else
  ctest --test-dir build --output-on-failure -j"$jobs"
fi

if [ "${VELMAR_SKIP_SANITIZERS:-0}" != "1" ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVELMAR_SANITIZE=ON -DVELMAR_BENCHMARKS=OFF >/dev/null
  cmake --build build-asan -j"$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions="$PWD/tests/sanitizers/lsan.supp":print_suppressions=0 \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"
fi

# Every file reader fuzzed for a short, bounded time under the sanitizers.
if [ "${VELMAR_SKIP_FUZZ:-0}" != "1" ]; then
  bash scripts/fuzz.sh "${VELMAR_FUZZ_SECONDS:-15}"
fi
