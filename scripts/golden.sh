#!/usr/bin/env bash
# Writes the golden pictures of the graphic object tests anew (tests/objects/golden), for a person
# to review with `git diff --stat` and an image viewer before committing them. Golden pictures are
# for objects without text; they hold while Debian's Qt 6.4.2 draws as it does.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TARVINDO_BUILD_DIR:-$here/build}
[ -f "$build/build.ninja" ] ||
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 >/dev/null
# The object tests that compare with golden pictures.
tests=(test_abra test_blinkshape test_led test_cso test_iv test_blinkimage test_checkboxex test_blinkbtn test_blinkgauge test_paintsame)
cmake --build "$build" --target "${tests[@]}"
for t in "${tests[@]}"; do
  # Only the golden comparisons: the other test functions have nothing to write.
  TARVINDO_GOLDEN_UPDATE=1 QT_QPA_PLATFORM=offscreen "$build/bin/$t" golden >/dev/null
done
echo "golden pictures written to tests/objects/golden:"
git -C "$here" status --short -- tests/objects/golden
