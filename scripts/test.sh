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

source "$here/scripts/pg-cluster.sh"
trap pg_cluster_stop EXIT
pg_cluster_start

cd "$build"
ctest --output-on-failure --timeout 600 -j "$(nproc)"
