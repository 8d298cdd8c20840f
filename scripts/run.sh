#!/usr/bin/env bash
# Installs what is needed, builds, and starts the station on line on the demo plant: the demo
# project (SQLite), built once by the program's own tables, and the plant simulator it talks
# Modbus TCP to, stopped again when the station ends. Extra arguments go to the program ("vobel"
# logs in the supervisor). Ctrl+C closes the station (and any copy it restarted itself as), then
# the plant. While a station of this checkout runs, a second run says so and changes nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVINDO_RUN_DIR:-$here/build-run}
source "$here/scripts/demo-plant.sh"
# Before anything is built or written: a build would replace the running program, and a second
# plant simulator would move the running project's PLC port.
running=$(demo_station_pids "$build/bin/tarvindo" | paste -sd ' ')
if [ -n "$running" ]; then
  echo "run: Ennek a munkapéldánynak már fut az állomása (PID ${running// /, }: $build/bin/tarvindo); ez az indítás nem változtat semmin, és kilép."
  exit 0
fi
bash "$here/scripts/install.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# As many compile jobs as CMAKE_BUILD_PARALLEL_LEVEL says (cmake reads it), otherwise Ninja's
# default of all cores and two more.
cmake --build "$build" --target tarvindo tarvindo_demo plant_sim

# The demo project lives in the build folder, so the repository stays clean. The builder writes
# no user (the station's first start does, below); its notices are left out, its errors shown.
station="$build/demo-plant"
env -u TARVINDO_INITIAL_ADMIN_USER -u TARVINDO_INITIAL_ADMIN_PASSWORD \
  bash -c 'source "$1"; demo_build_project "$2" "$3"' _ "$here/scripts/demo-plant.sh" \
  "$build/bin/tarvindo_demo" "$station" >/dev/null
# The ini file points the station at the project; a newer template replaces an older ini. Its
# title is the checkout's own, so that the demos of two checkouts run side by side.
ini="$build/bin/tarvindo.ini"
if [ ! -f "$ini" ] || [ "$here/demo/tarvindo.ini.in" -nt "$ini" ] || ! grep -qF "$station" "$ini"; then
  demo_write_ini "$here/demo/tarvindo.ini.in" "$station" "$(printf '%s' "$here" | sha256sum | cut -c1-8)" "$ini"
fi

# The demo's first supervisor, written by the station while the project has no user at all:
# from TARVINDO_INITIAL_ADMIN_USER and TARVINDO_INITIAL_ADMIN_PASSWORD when they are set,
# otherwise a generated password, shown here once. The project keeps only its hash; the password
# reaches the station through its environment, never through a file.
project="$station/Tarvindo.db"
users=0
if [ -f "$project" ]; then
  users=$(sqlite3 "$project" "SELECT count(*) FROM Users" 2>/dev/null || echo 0)
fi
if [ "$users" = 0 ]; then
  if [ -n "${TARVINDO_INITIAL_ADMIN_USER:-}" ] && [ -n "${TARVINDO_INITIAL_ADMIN_PASSWORD:-}" ]; then
    echo "run: a demó felügyelője \"$TARVINDO_INITIAL_ADMIN_USER\" lesz, a megadott jelszóval"
  else
    export TARVINDO_INITIAL_ADMIN_USER=admin
    TARVINDO_INITIAL_ADMIN_PASSWORD=$(head -c 12 /dev/urandom | base64 | tr -d '/+=')
    export TARVINDO_INITIAL_ADMIN_PASSWORD
    echo "run: a demó felügyelője: felhasználó \"$TARVINDO_INITIAL_ADMIN_USER\", jelszó \"$TARVINDO_INITIAL_ADMIN_PASSWORD\""
    echo "run: a jelszó csak most látszik; belépés: bash scripts/run.sh vobel"
  fi
fi
# The log folder, as an installation has it: the station writes its first line before its main
# window would create the folder.
mkdir -p "$build/bin/LOG"

echo "run: program: $build/bin/tarvindo, ini fájl: $ini, napló: $build/bin/LOG/, demó projekt: $station"
status=0
demo_run_station "$build/bin/tarvindo" "$build/bin/plant_sim" "$station" "$@" || status=$?
exit $status
