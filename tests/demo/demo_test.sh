#!/usr/bin/env bash
# The demo plant end to end: the project built in a temporary folder, the plant simulator started
# as the run script starts it, the station headless and on line for 20 s; then the history must
# hold changing values of a Modbus TCP variable and of a simulated one, and the "Simulator" folder
# of the program folder, and no other, the image files of every PLC, the tank's as read on line;
# the plant's event conditions evaluated without a report; the map pages in the project, each with
# its objects, built and refreshed without a report; no report of a variable read before its first
# scan; the alarms' re-alarm guards and sound. Then the same store with a damaged index page that
# nothing reads: found by the check after start.
# Usage: demo_test.sh <source dir> <tarvindo> <tarvindo_demo> <plant_sim>
set -euo pipefail
src=$1 exe=$2 builder=$3 plant=$4
source "$src/scripts/demo-plant.sh"
work=$(mktemp -d)
trap 'demo_plant_stop; rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/runtime"
chmod 700 "$work/runtime"
# The station's program folder is the folder of its executable: a link of its own here.
ln "$exe" "$work/bin/tarvindo" 2>/dev/null || cp "$exe" "$work/bin/tarvindo"

demo_build_project "$builder" "$work/project"
demo_write_ini "$src/demo/tarvindo.ini.in" "$work/project" "test-$$" "$work/bin/tarvindo.ini"
demo_plant_start "$plant" "$work/project"

status=0
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" \
  TARVINDO_TEST_QUIT_AFTER_MS=20000 TARVINDO_INITIAL_ADMIN_USER=admin \
  TARVINDO_INITIAL_ADMIN_PASSWORD=demo-test-password \
  timeout 120 "$work/bin/tarvindo" >"$work/console.txt" 2>&1 || status=$?
demo_plant_stop
if [ "$status" != 0 ]; then
  echo "the station ended with $status:" >&2
  cat "$work/console.txt" >&2
  exit 1
fi

project=$work/project/Tarvindo.db
data=$work/project/TarvindoData.db
failed=0
for name in Szint Masodperc PercSzamlalo; do
  id=$(sqlite3 "$project" "SELECT ID FROM ValuesSets WHERE ValueName = '$name'")
  values=$(sqlite3 "$data" "SELECT count(DISTINCT AValue) FROM Saved$id" 2>&1 || true)
  echo "$name (Saved$id): $values different values"
  case "$values" in
  '' | *[!0-9]*) failed=1 ;;
  *) [ "$values" -ge 3 ] || failed=1 ;;
  esac
done
for id in $(sqlite3 "$project" "SELECT ID FROM Plc"); do
  for file in "PlcSimRegs$id.bin:131072" "PlcSimBits$id.bin:65536"; do
    size=$(stat -c %s "$work/bin/Simulator/${file%%:*}" 2>/dev/null || echo none)
    if [ "$size" != "${file##*:}" ]; then
      echo "Simulator/${file%%:*}: $size bytes, not ${file##*:}"
      failed=1
    fi
  done
done
stray=$(find "$work" -name 'PlcSim*' ! -path "$work/bin/Simulator/*")
if [ -n "$stray" ]; then
  echo "image files outside the Simulator folder: $stray"
  failed=1
fi
tank=$(sqlite3 "$project" "SELECT ID FROM Plc WHERE CommTypeI = 3")
name=$(dd if="$work/bin/Simulator/PlcSimRegs$tank.bin" bs=1 skip=60 count=8 status=none 2>/dev/null || true)
if [ "$name" != Tartaly1 ]; then
  echo "the tank's image file holds \"$name\" at registers 30-33, not its name"
  failed=1
fi
# The plant's event conditions are in the project, and every one of them evaluated without a
# report in each cycle of the run.
conditions=$(sqlite3 "$project" "SELECT count(*) FROM EventExp")
if [ "$conditions" != 3 ]; then
  echo "the project holds $conditions event conditions, not 3"
  failed=1
fi
if grep -hE "Ismeretlen változó|Hiba esemény feltétel" "$work/bin/LOG/"*.TXT 2>/dev/null; then
  echo "an event condition of the demo did not evaluate"
  failed=1
fi
maps=$(sqlite3 "$project" "SELECT group_concat(MapName, ',') FROM (SELECT MapName FROM Maps ORDER BY MapIndex)")
if [ "$maps" != "Tartály,Szimulátorok" ]; then
  echo "the project's map pages are \"$maps\", not \"Tartály,Szimulátorok\""
  failed=1
fi
empty=$(sqlite3 "$project" "SELECT count(*) FROM Maps WHERE ID NOT IN (SELECT MapID FROM Controls)")
if [ "$empty" != 0 ]; then
  echo "$empty map pages of the demo have no object"
  failed=1
fi
if grep -hE "Térképen hiba|térkép elem|térkép frissítéskor|kezdő lap|not found!" "$work/bin/LOG/"*.TXT 2>/dev/null; then
  echo "a map page of the demo did not build or refresh"
  failed=1
fi
# A normal start reports nothing: not the variables read before their PLC's first scan.
if grep -hE "nincs inicializálva|nincs értéke" "$work/bin/LOG/"*.TXT 2>/dev/null; then
  echo "the demo's start reported a variable without a value"
  failed=1
fi
# The demo's alarms can alarm again within a tank cycle, and wait for their acknowledgement.
guards=$(sqlite3 "$project" "SELECT group_concat(coalesce(ReCanAlarmMin, 'NULL'), ',') FROM (SELECT ReCanAlarmMin FROM EventExp WHERE AlarmOn ORDER BY ID)")
if [ "$guards" != "1,1" ]; then
  echo "the demo's alarm conditions have the re-alarm guards \"$guards\", not one minute each"
  failed=1
fi
if [ "$(sqlite3 "$project" "SELECT AlarmNino FROM Settings")" != 1 ]; then
  echo "the demo sets no alarm sound: nothing could be acknowledged"
  failed=1
fi

# A damaged index page that no statement of the station reads: the check after start finds it
# within seconds, reports it and marks the store for its repair at the next start.
if [ "$failed" = 0 ]; then
  sqlite3 "$data" "CREATE TABLE Proba (ID INTEGER PRIMARY KEY, Szoveg TEXT);
    CREATE INDEX ix_Proba_Szoveg ON Proba (Szoveg);
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
    INSERT INTO Proba (Szoveg) SELECT printf('%08d szöveg a próba indexhez', i) FROM n;"
  page_size=$(sqlite3 "$data" "PRAGMA page_size")
  root=$(sqlite3 "$data" "SELECT rootpage FROM sqlite_master WHERE name = 'ix_Proba_Szoveg'")
  head -c "$page_size" /dev/zero | tr '\0' 'Z' |
    dd of="$data" bs="$page_size" seek=$((root - 1)) conv=notrunc status=none
  rm -f "$work/bin/LOG/"*.TXT
  demo_plant_start "$plant" "$work/project"
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" \
    TARVINDO_TEST_QUIT_AFTER_MS=15000 timeout 120 "$work/bin/tarvindo" >"$work/console.txt" 2>&1 || status=$?
  demo_plant_stop
  if [ "$status" != 0 ]; then
    echo "the station with the damaged store ended with $status"
    failed=1
  fi
  if ! grep -q "A mentett adatokat tartalmazó adatbázis sérült: $data" "$work/bin/LOG/"*.TXT 2>/dev/null; then
    echo "the damaged index page of the data store was not reported"
    failed=1
  fi
  if ! grep -qF "DamagedDataDb=$data" "$work/bin/tarvindo.ini"; then
    echo "the damaged data store was not marked for its repair"
    failed=1
  fi
fi

if [ "$failed" != 0 ]; then
  echo "--- console" >&2
  cat "$work/console.txt" >&2
  echo "--- log" >&2
  cat "$work/bin/LOG/"*.TXT >&2 2>/dev/null || true
  exit 1
fi
