#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole suite with CTest.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# Each step says when it starts, so a slow run shows where its time went.
step() { echo "== $1 (at $SECONDS s)"; }
step install
bash "$here/scripts/install.sh"

# The fuzz targets are built by clang in a tree of their own; CTest runs each briefly.
step "fuzz targets"
bash "$here/scripts/fuzz.sh"

# Line tables (-g1) are all a failing test's backtrace needs, and full debug information made
# compiling and linking the test trees a good part slower; configure a tree of your own for a
# debugger session.
build=${TARVINDO_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DTARVINDO_FUZZ_BIN_DIR="${TARVINDO_FUZZ_BUILD_DIR:-$here/build-fuzz}/fuzzers"
# The builds take CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set (cmake reads it), and the test
# runs CTEST_PARALLEL_LEVEL tests at a time (every core without it): a shared machine can set both.
tests=${CTEST_PARALLEL_LEVEL:-$(nproc)}
step "main tree"
cmake --build "$build"

# The engine tests once more, built with the address and undefined-behaviour sanitizers in a
# tree of their own (the same compiler cache serves both trees).
sanitize=${TARVINDO_SANITIZE_BUILD_DIR:-$here/build-asan}
cmake -S "$here" -B "$sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVINDO_SANITIZE=ON >/dev/null
step "sanitizer tree"
cmake --build "$sanitize"

source "$here/scripts/pg-cluster.sh"
trap pg_cluster_stop EXIT
pg_cluster_start

status=0
step "main tree's tests"
(cd "$build" && ctest --output-on-failure --timeout 600 -j "$tests") || status=1
step "sanitizer tree's tests"
(cd "$sanitize" && ctest --output-on-failure --timeout 1800 -j "$tests") || status=1
step done
exit $status
