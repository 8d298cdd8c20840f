#!/usr/bin/env bash
# The run script and its stations on the demo plant. A damaged data store makes the station
# repair it and restart itself, in a new process outside the script's process group. Then:
# a second run.sh says so and returns, without a build, a second plant or a new PLC port; Ctrl+C
# (INT to the script's process group) and TERM (to the script alone) close every copy of the
# program, then the plant.
# Usage: run_test.sh <source dir> <tarvindo> <tarvindo_demo> <plant_sim>
set -euo pipefail
src=$1 exe=$2 builder=$3 plant=$4
source "$src/scripts/demo-plant.sh"
work=$(mktemp -d)
program=$work/bin/tarvindo
runner=

# shellcheck disable=SC2046 # the ids, one word each
cleanup() {
  if [ -n "$runner" ]; then
    kill -KILL -- -"$runner" 2>/dev/null || true
  fi
  demo_stations_stop "$program" 20 >/dev/null || kill -KILL $(demo_station_pids "$program") 2>/dev/null || true
  kill -KILL $(demo_station_pids "$work/bin/plant_sim") 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The layout of run.sh's build folder, with copies of its own, so that only this test's processes
# run these files.
mkdir -p "$work/bin/LOG" "$work/runtime"
chmod 700 "$work/runtime"
ln "$exe" "$program" 2>/dev/null || cp "$exe" "$program"
ln "$plant" "$work/bin/plant_sim" 2>/dev/null || cp "$plant" "$work/bin/plant_sim"
station=$work/demo-plant
demo_build_project "$builder" "$station" >/dev/null
demo_write_ini "$src/demo/tarvindo.ini.in" "$station" "test-$$" "$work/bin/tarvindo.ini"
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/runtime
export TARVINDO_INITIAL_ADMIN_USER=admin TARVINDO_INITIAL_ADMIN_PASSWORD=run-test-password

fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/run*.txt "$work"/bin/LOG/*.TXT; do
    [ -f "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }
  done
  exit 1
}

# Waits up to a minute for a condition (a command).
await() {
  for _ in $(seq 300); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

# A process that has ended (gone, or a zombie not yet waited for).
ended() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) }
  [ "${stat:0:1}" = Z ]
}

# The station's start-up line came 'count' times into the script's output.
started() {
  local n
  n=$(grep -c 'Az állomás fut' "$1" 2>/dev/null) || n=0
  [ "$n" -ge "$2" ]
}

process_group() {
  local stat group
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) }
  read -r _ _ group _ <<<"$stat"
  echo "$group"
}

# A copy of the program outside the script's process group: the one that restarted itself.
restarted_outside() {
  local pid
  for pid in $(demo_station_pids "$program"); do
    [ "$(process_group "$pid")" != "$runner" ] && return 0
  done
  return 1
}

# run.sh's station part, as the leader of a process group of its own and with SIGINT handled as a
# terminal starts it (a background job of this shell ignores it), on a data store whose header is
# damaged.
start_run() {
  head -c 2048 /dev/zero | tr '\0' 'x' | dd of="$station/TarvindoData.db" conv=notrunc status=none
  out=$work/$1
  env --default-signal=INT setsid bash -c 'source "$1"; demo_run_station "$2" "$3" "$4"' _ "$src/scripts/demo-plant.sh" \
    "$program" "$work/bin/plant_sim" "$station" >"$out" 2>&1 &
  runner=$!
  await started "$out" 2 || fail "$1: the station did not restart itself"
  await restarted_outside || fail "$1: no restarted copy outside the script's process group"
}

# The script ends with 'code', and neither a copy of the program nor the plant is left.
expect_all_ended() {
  local what=$1 code=$2 status=0
  await ended "$runner" || fail "$what: the run script did not end"
  wait "$runner" || status=$?
  runner=
  [ "$status" = "$code" ] || fail "$what: the run script ended with $status, not $code"
  [ -z "$(demo_station_pids "$program")" ] || fail "$what: a station is left: $(demo_station_pids "$program")"
  [ -z "$(demo_station_pids "$work/bin/plant_sim")" ] || fail "$what: the plant simulator is left"
}

# --- A second run while the restarted station runs; then Ctrl+C --------------------------------
start_run run1.txt
port=$(sqlite3 "$station/Tarvindo.db" "SELECT Port FROM Plc WHERE CommTypeI = 3")
cp "$work/bin/tarvindo.ini" "$work/ini.before"
status=0
TARVINDO_RUN_DIR=$work timeout 60 bash "$src/scripts/run.sh" >"$work/run2.txt" 2>&1 || status=$?
[ "$status" = 0 ] || fail "second run: ended with $status"
grep -q 'már fut az állomása' "$work/run2.txt" || fail "second run: it did not say that a station runs"
[ "$(wc -l <"$work/run2.txt")" = 1 ] || fail "second run: more than its one line"
[ "$(sqlite3 "$station/Tarvindo.db" "SELECT Port FROM Plc WHERE CommTypeI = 3")" = "$port" ] ||
  fail "second run: the project's PLC port changed"
[ "$(demo_station_pids "$work/bin/plant_sim" | wc -l)" = 1 ] || fail "second run: a second plant simulator"
cmp -s "$work/ini.before" "$work/bin/tarvindo.ini" || fail "second run: the ini changed"
[ ! -e "$work/CMakeCache.txt" ] || fail "second run: it configured a build"

kill -INT -- -"$runner"
expect_all_ended "Ctrl+C" 130
grep -q 'Program leállítás jelre: SIGTERM' "$work"/bin/LOG/*.TXT ||
  fail "Ctrl+C: the restarted station was not closed in order"

# --- TERM to the script alone -------------------------------------------------------------------
start_run run3.txt
kill -TERM "$runner"
expect_all_ended "TERM" 143
echo "run script: second run, Ctrl+C and TERM after a restart: passed"
