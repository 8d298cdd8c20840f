#!/usr/bin/env bash
# Installs what is needed, builds, and starts the station on the bundled demo project
# (simulator mode, SQLite). Extra arguments go to the program ("vobel" logs in the supervisor).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install.sh"
build=${TARVINDO_RUN_DIR:-$here/build-run}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target tarvindo

# The station works on a copy of the demo project, so the repository's copy stays clean.
station="$build/demo-project"
if [ ! -d "$station" ]; then
  mkdir -p "$station"
  cp -r "$here/demo/." "$station/"
  rm -f "$station/tarvindo.ini.in"
fi
# The ini file points the station at that copy; a newer template replaces an older ini. Its title
# is the checkout's own, so that the demos of two checkouts run side by side.
ini="$build/bin/tarvindo.ini"
if [ ! -f "$ini" ] || [ "$here/demo/tarvindo.ini.in" -nt "$ini" ]; then
  escaped=$(printf '%s' "$station" | sed 's/[\\&|]/\\&/g')
  checkout=$(printf '%s' "$here" | sha256sum | cut -c1-8)
  sed -e "s|@DEMO_DIR@|$escaped|g" -e "s|@CHECKOUT@|$checkout|g" "$here/demo/tarvindo.ini.in" >"$ini"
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
    echo "run: the demo's supervisor will be \"$TARVINDO_INITIAL_ADMIN_USER\" with the password you set"
  else
    export TARVINDO_INITIAL_ADMIN_USER=admin
    TARVINDO_INITIAL_ADMIN_PASSWORD=$(head -c 12 /dev/urandom | base64 | tr -d '/+=')
    export TARVINDO_INITIAL_ADMIN_PASSWORD
    echo "run: the demo's supervisor: user \"$TARVINDO_INITIAL_ADMIN_USER\", password \"$TARVINDO_INITIAL_ADMIN_PASSWORD\""
    echo "run: it is shown only now; log in with: bash scripts/run.sh vobel"
  fi
fi
echo "run: program $build/bin/tarvindo, ini $ini, log $build/bin/LOG/, demo project $station"
exec "$build/bin/tarvindo" SIMULATOR "$@"
