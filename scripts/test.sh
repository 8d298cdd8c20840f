#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole suite with CTest.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install.sh"

# The fuzz targets are built by clang in a tree of their own; CTest runs each briefly.
bash "$here/scripts/fuzz.sh"

build=${TARVINDO_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DTARVINDO_FUZZ_BIN_DIR="${TARVINDO_FUZZ_BUILD_DIR:-$here/build-fuzz}/fuzzers"
cmake --build "$build"

# The engine tests once more, built with the address and undefined-behaviour sanitizers in a
# tree of their own (the same compiler cache serves both trees).
sanitize=${TARVINDO_SANITIZE_BUILD_DIR:-$here/build-asan}
cmake -S "$here" -B "$sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVINDO_SANITIZE=ON >/dev/null
cmake --build "$sanitize"

source "$here/scripts/pg-cluster.sh"
trap pg_cluster_stop EXIT
pg_cluster_start

status=0
(cd "$build" && ctest --output-on-failure --timeout 600 -j "$(nproc)") || status=1
(cd "$sanitize" && ctest --output-on-failure --timeout 1800 -j "$(nproc)") || status=1
exit $status
