#!/usr/bin/env bash
# Installs what is missing (the test tools too), then checks everything:
#   1. the normal build (build/) and every test, in a virtual X display when
#      there is no display, so the window test always runs;
#   2. the Debian package: made, linted, unpacked into a fresh root folder and
#      its game started (tests/install/package_test.sh);
#   3. the same tests under AddressSanitizer and UndefinedBehaviorSanitizer
#      (build-asan/), in the same kind of display;
#   4. each file reader fuzzed for a few seconds (build-fuzz/, scripts/fuzz.sh).
# VELMAR_SKIP_SANITIZERS=1, VELMAR_SKIP_PACKAGE=1 and VELMAR_SKIP_FUZZ=1 leave
# a stage out; VELMAR_JOBS=N sets the build and test jobs (default: the cores).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --test
jobs=${VELMAR_JOBS:-$(nproc 2>/dev/null || echo 2)}
export VELMAR_JOBS=$jobs

# Runs a command inside a virtual X display when there is no display.
with_display() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1024x768x24" "$@"
  else
    "$@"
  fi
}

stage() { echo; echo "=== $* ($(date +%H:%M:%S))"; }

stage "normal build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
stage "tests of the normal build"
with_display ctest --test-dir build --output-on-failure -j"$jobs"

if [ "${VELMAR_SKIP_PACKAGE:-0}" != "1" ]; then
  stage "Debian package"
  cmake --build build --target deb
  bash tests/install/package_test.sh build
fi

if [ "${VELMAR_SKIP_SANITIZERS:-0}" != "1" ]; then
  stage "sanitizer build"
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVELMAR_SANITIZE=ON -DVELMAR_BENCHMARKS=OFF >/dev/null
  cmake --build build-asan -j"$jobs"
  stage "tests of the sanitizer build"
  # ctest starts the longest tests first by the times of earlier runs; on a
  # first run the normal build's times rank them, so no long test is left for
  # one core at the end.
  if [ ! -f build-asan/Testing/Temporary/CTestCostData.txt ] && [ -f build/Testing/Temporary/CTestCostData.txt ]; then
    mkdir -p build-asan/Testing/Temporary
    cp build/Testing/Temporary/CTestCostData.txt build-asan/Testing/Temporary/
  fi
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions="$PWD/tests/sanitizers/lsan.supp":print_suppressions=0 \
    with_display ctest --test-dir build-asan --output-on-failure -j"$jobs" -E '^(Sdl|DisplayServer)'
  # The tests of the SDL seam itself, and the real game in a real window that
  # loses its X server: SDL loads the X11 and D-Bus client
  # libraries at run time and unloads them at exit, so what those keep for the
  # life of the process can no longer be named or told apart from a leak. For
  # these tests only the leak check is off; memory errors and undefined
  # behaviour still end them.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    with_display ctest --test-dir build-asan --output-on-failure -j"$jobs" -R '^(Sdl|DisplayServer)'
fi

# Every file reader fuzzed for a short, bounded time under the sanitizers.
if [ "${VELMAR_SKIP_FUZZ:-0}" != "1" ]; then
  stage "fuzzing"
  bash scripts/fuzz.sh "${VELMAR_FUZZ_SECONDS:-15}"
fi
stage "all passed"
