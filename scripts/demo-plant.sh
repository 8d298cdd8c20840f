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
# simulator ends by demo_plant_stop, or by itself when this shell ends.
demo_plant_start() {
  local program=$1 project=$2 portfile
  portfile=$(mktemp)
  "$program" 127.0.0.1 0 >"$portfile" &
  DEMO_PLANT_PID=$!
  for _ in $(seq 100); do
    [ -s "$portfile" ] && break
    sleep 0.1
  done
  DEMO_PLANT_PORT=$(head -n 1 "$portfile")
  rm -f "$portfile"
  case "$DEMO_PLANT_PORT" in
  '' | *[!0-9]*)
    echo "demo: the plant simulator did not start" >&2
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
