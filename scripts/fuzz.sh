#!/usr/bin/env bash
# Builds the fuzz targets with clang (build-fuzz) and runs each for a while.
#
#   scripts/fuzz.sh [SECONDS] [NAME...]      (default 60 seconds each, every target)
#
# Fails when a NAME is no fuzz target, when a target does not build or run, or
# when it finds something. Findings are written as build-fuzz/findings/NAME/crash-*;
# the corpus grows in build-fuzz/corpus/NAME (the seeds in tests/fuzz/corpus stay
# untouched). VELMAR_JOBS=N builds with N jobs (default: the cores).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
jobs=${VELMAR_JOBS:-$(nproc 2>/dev/null || echo 2)}
known=$(sed -n 's/^set(FUZZ_TARGETS \(.*\))$/\1/p' tests/fuzz/CMakeLists.txt)
names=("$@")
[ ${#names[@]} -eq 0 ] && read -r -a names <<<"$known"
for name in "${names[@]}"; do
  if ! grep -qw -- "$name" <<<"$known"; then
    echo "fuzz: no fuzz target '$name' (known: $known)" >&2
    exit 2
  fi
done
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVELMAR_FUZZ=ON -DVELMAR_BENCHMARKS=OFF >/dev/null
targets=()
for name in "${names[@]}"; do targets+=("fuzz_$name"); done
cmake --build build-fuzz -j"$jobs" --target "${targets[@]}"
status=0
for name in "${names[@]}"; do
  mkdir -p "build-fuzz/corpus/$name" "build-fuzz/findings/$name"
  log="build-fuzz/findings/$name/last-run.log"
  echo "== fuzz_$name for ${seconds}s"
  run=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-fuzz/bin/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="build-fuzz/findings/$name/" -print_final_stats=1 \
    "build-fuzz/corpus/$name" "tests/fuzz/corpus/$name" >"$log" 2>&1 || run=$?
  grep -E "^(#[0-9]+.*DONE|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)" "$log" || true
  units=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log")
  if [ "$run" -ne 0 ]; then
    echo "fuzz_$name failed (exit status $run): see $log and build-fuzz/findings/$name" >&2
    status=1
  elif [ -z "$units" ] || [ "$units" -eq 0 ]; then
    echo "fuzz_$name ran no input: see $log" >&2
    status=1
  fi
  if ls "build-fuzz/findings/$name"/crash-* "build-fuzz/findings/$name"/leak-* "build-fuzz/findings/$name"/timeout-* \
       "build-fuzz/findings/$name"/oom-* >/dev/null 2>&1; then
    echo "fuzz_$name found something: see build-fuzz/findings/$name" >&2
    status=1
  fi
done
exit $status
