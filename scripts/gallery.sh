#!/usr/bin/env bash
# Builds the object gallery and runs it on a virtual X screen (Xvfb), writing one screenshot per
# object kind, and one per tab of each property dialog (in dialogs/), into a folder for a person to look at (default: the build tree's gallery/).
#   scripts/gallery.sh [folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVINDO_BUILD_DIR:-$here/build}
out=$(realpath -m "${1:-$build/gallery}")
[ -f "$build/build.ninja" ] ||
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 >/dev/null
cmake --build "$build" --target gallery
# -a: a free display number, so runs beside each other do not collide.
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/gallery" --screenshot "$out"
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/gallery" --dialogs "$out/dialogs"
echo "gallery screenshots in $out"
