# Shell functions of the demo plant, sourced by run.sh and by the demo's test: the demo project
# built once by the program's own tables, its ini, and the plant simulator on a free port of
# 127.0.0.1 with that port written into the project's Modbus TCP PLC.

# demo_build_project <builder> <project folder>: builds the project unless the folder holds one.
demo_build_project() {
  local builder=$1 project=$2
  [ -f "$project/Tarvindo.db" ] && return 0
  "$builder" "$project"
}

# demo_write_ini <template> <project folder> <title code> <ini>: the station's ini pointing at the
# project; the title code keeps two stations on one machine apart.
demo_write_ini() {
  local template=$1 project=$2 code=$3 ini=$4 escaped
  escaped=$(printf '%s' "$project" | sed 's/[\\&|]/\\&/g')
  sed -e "s|@DEMO_DIR@|$escaped|g" -e "s|@CHECKOUT@|$code|g" "$template" >"$ini"
}

# demo_plant_start <plant program> <project folder>: starts the plant simulator, waits for the
# port it got and writes it into the project; sets DEMO_PLANT_PID and DEMO_PLANT_PORT. The
# simulator ends by demo_plant_stop, or by itself when this shell ends. It runs in a session of
# its own, so that the terminal's Ctrl+C reaches only the shell, which stops the stations first.
demo_plant_start() {
  local program=$1 project=$2 portfile
  portfile=$(mktemp)
  setsid "$program" 127.0.0.1 0 >"$portfile" &
  DEMO_PLANT_PID=$!
  for _ in $(seq 100); do
    [ -s "$portfile" ] && break
    sleep 0.1
  done
  DEMO_PLANT_PORT=$(head -n 1 "$portfile")
  rm -f "$portfile"
  case "$DEMO_PLANT_PORT" in
  '' | *[!0-9]*)
    echo "demo: a szimulált üzem nem indult el" >&2
    demo_plant_stop
    return 1
    ;;
  esac
  sqlite3 "$project/Tarvindo.db" \
    "UPDATE Plc SET Port = '$DEMO_PLANT_PORT' WHERE CommTypeI = 3 AND IP = '127.0.0.1'"
}

demo_plant_stop() {
  if [ -n "${DEMO_PLANT_PID:-}" ]; then
    kill "$DEMO_PLANT_PID" 2>/dev/null || true
    wait "$DEMO_PLANT_PID" 2>/dev/null || true
    DEMO_PLANT_PID=
  fi
}

# demo_station_pids <program>: the process ids of the running copies of that program file, one a
# line; a copy whose file was built anew meanwhile counts too. Only processes of that name are
# looked at closer.
demo_station_pids() {
  local program name dir comm exe
  program=$(readlink -f "$1" 2>/dev/null) || return 0
  name=$(basename "$program")
  name=${name:0:15}
  for dir in /proc/[0-9]*; do
    { read -r comm <"$dir/comm"; } 2>/dev/null || continue
    [ "$comm" = "$name" ] || continue
    exe=$(readlink "$dir/exe" 2>/dev/null) || continue
    [ "${exe% (deleted)}" = "$program" ] && echo "${dir#/proc/}"
  done
  return 0
}

# demo_stations_stop <program> [seconds]: asks every running copy of the program to close in
# order (SIGTERM) until none is left, again every second, since a copy that was starting itself
# anew may have missed it. Prints the ids of the copies still running after 'seconds' (default
# 60) and fails then.
demo_stations_stop() {
  local program=$1 seconds=${2:-60} pids tick=0
  while pids=$(demo_station_pids "$program") && [ -n "$pids" ]; do
    if [ "$tick" -ge $((seconds * 5)) ]; then
      echo "$pids" | paste -sd " "
      return 1
    fi
    if [ $((tick % 5)) = 0 ]; then
      # shellcheck disable=SC2086
      kill -TERM $pids 2>/dev/null || true
    fi
    sleep 0.2
    tick=$((tick + 1))
  done
  return 0
}

# demo_run_station <program> <plant program> <project folder> [arguments]: starts the plant
# simulator and the station with the arguments, and ends with the station's exit code once no
# copy of the program is left: a station that restarts itself goes on in a new process, outside
# this shell's process group. INT (Ctrl+C), TERM and HUP close every copy of the program first,
# then the plant; so does the end of this shell.
demo_run_station() {
  local program=$1 plant=$2 project=$3 status=0
  shift 3
  DEMO_STATION_PROGRAM=$program
  trap demo_run_end EXIT
  trap 'demo_run_end 130' INT
  trap 'demo_run_end 143' TERM
  trap 'demo_run_end 129' HUP
  demo_plant_start "$plant" "$project"
  echo "run: a szimulált üzem Modbus TCP-n válaszol: 127.0.0.1:$DEMO_PLANT_PORT"
  # In the background, so that a signal to this shell is handled at once; the terminal's Ctrl+C
  # still reaches the station, which is in this shell's process group.
  "$program" "$@" &
  wait $! || status=$?
  while [ -n "$(demo_station_pids "$program")" ]; do sleep 1; done
  return $status
}

# demo_run_end [exit code]: the stations of demo_run_station, then its plant; with an exit code
# (after a signal) this shell ends with it.
demo_run_end() {
  local left
  trap '' INT TERM HUP
  if [ -n "${DEMO_STATION_PROGRAM:-}" ]; then
    left=$(demo_stations_stop "$DEMO_STATION_PROGRAM") ||
      echo "run: az állomás 60 s alatt sem állt le (PID $left); a szimulált üzem ettől függetlenül leáll" >&2
    DEMO_STATION_PROGRAM=
  fi
  demo_plant_stop
  if [ $# -gt 0 ]; then
    trap - EXIT
    exit "$1"
  fi
}
