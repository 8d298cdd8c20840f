#!/usr/bin/env bash
# Builds the libFuzzer targets in a separate clang tree (build-fuzz/fuzzers).
# With a number of seconds, runs each target that long:  scripts/fuzz.sh 600
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVINDO_FUZZ_BUILD_DIR:-$here/build-fuzz}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTARVINDO_FUZZ=ON >/dev/null
cmake --build "$build"
if [ $# -ge 1 ]; then
  for f in "$build"/fuzzers/fuzz_*; do
    [ -x "$f" ] || continue
    name=$(basename "$f")
    mkdir -p "$build/corpus/$name"
    seeds=()
    [ -d "$here/fuzz/corpus/$name" ] && seeds=("$here/fuzz/corpus/$name")
    "$f" -max_total_time="$1" -rss_limit_mb=2048 -timeout=10 "$build/corpus/$name" "${seeds[@]}"
  done
fi
