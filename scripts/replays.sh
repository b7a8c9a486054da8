#!/usr/bin/env bash
# Plays the replays of tests/replays and compares them with their references.
#
#   scripts/replays.sh [--build DIR] [--regenerate] [NAME...]
#
# --regenerate writes the references (digests and pictures) anew: do it only on
# purpose, after a change meant to alter what a replay shows, and review the
# difference before committing it. NAMEs pick replays (default: all).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
regenerate=()
names=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --regenerate) regenerate=(--regenerate); shift ;;
    *) names+=("$1"); shift ;;
  esac
done
if [ ${#names[@]} -eq 0 ]; then
  for f in tests/replays/*.replay; do names+=("$(basename "$f" .replay)"); done
fi
status=0
for name in "${names[@]}"; do
  python3 tests/replays/run_replay.py --drive "$build/bin/velmar-drive" --game "$build/game" \
    --work "$build/replay-work/$name" "${regenerate[@]}" "tests/replays/$name.replay" || status=1
done
exit $status
