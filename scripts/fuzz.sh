#!/usr/bin/env bash
# Builds the fuzz targets with clang (build-fuzz) and runs each for a while.
#
#   scripts/fuzz.sh [SECONDS] [NAME...]      (default 60 seconds each, every target)
#
# Findings are written as build-fuzz/findings/NAME/crash-*; the corpus grows in
# build-fuzz/corpus/NAME (the seeds in tests/fuzz/corpus stay untouched).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
names=("$@")
[ ${#names[@]} -eq 0 ] && names=(image_archive sound_archive dib jpeg picture config slot_file resume_file settings_file)
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVELMAR_FUZZ=ON -DVELMAR_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz -j2 --target velmar_fuzz_all
status=0
for name in "${names[@]}"; do
  mkdir -p "build-fuzz/corpus/$name" "build-fuzz/findings/$name"
  echo "== fuzz_$name for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-fuzz/bin/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="build-fuzz/findings/$name/" -print_final_stats=1 \
    "build-fuzz/corpus/$name" "tests/fuzz/corpus/$name" 2>&1 | grep -E "^(#[0-9]+.*DONE|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)" || true
  if ls "build-fuzz/findings/$name"/crash-* "build-fuzz/findings/$name"/leak-* "build-fuzz/findings/$name"/timeout-* \
       "build-fuzz/findings/$name"/oom-* >/dev/null 2>&1; then
    echo "fuzz_$name found something: see build-fuzz/findings/$name"
    status=1
  fi
done
exit $status
