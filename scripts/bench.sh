#!/usr/bin/env bash
# Builds in Release and runs every benchmark program; each prints "<figure>: <value> <unit>".
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install.sh"
build=${TARVINDO_BENCH_DIR:-$here/build-bench}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
# The history benchmark compares the server too, on the same throwaway cluster as the tests.
source "$here/scripts/pg-cluster.sh"
trap pg_cluster_stop EXIT
pg_cluster_start || echo "bench: no PostgreSQL cluster; server figures left out" >&2
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
