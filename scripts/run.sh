#!/usr/bin/env bash
# Installs what is needed, builds, and starts the station on the bundled demo project
# (simulator mode, SQLite). Extra arguments go to the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install.sh"
build=${TARVINDO_RUN_DIR:-$here/build-run}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target tarvindo

# The station works on a copy of the demo project, so the repository's copy stays clean.
station="$build/demo-project"
# The station creates the project files there at its first start. A supervisor account is
# written only when the installation supplies one: set TARVINDO_INITIAL_ADMIN_USER and
# TARVINDO_INITIAL_ADMIN_PASSWORD (or the "Installation" section of the ini) before that start.
if [ ! -d "$station" ]; then
  mkdir -p "$station"
  cp -r "$here/demo/." "$station/"
  rm -f "$station/tarvindo.ini.in"
fi
# The ini file points the station at that copy; a newer template replaces an older ini.
ini="$build/bin/tarvindo.ini"
if [ ! -f "$ini" ] || [ "$here/demo/tarvindo.ini.in" -nt "$ini" ]; then
  escaped=$(printf '%s' "$station" | sed 's/[\\&|]/\\&/g')
  sed "s|@DEMO_DIR@|$escaped|g" "$here/demo/tarvindo.ini.in" >"$ini"
fi
exec "$build/bin/tarvindo" SIMULATOR "$@"
