#!/usr/bin/env bash
# Installs every Debian package the station, its tests and its benchmarks need.
# Idempotent: a second run installs nothing new and does not refresh the lists again.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev
  # lld links the two hundred test programs several times faster than the default linker
  lld
  # Qt 6.4
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
  qt6-serialport-dev libgl-dev fonts-dejavu-core
  # the chart objects; Qt Charts' CMake package needs Qt OpenGL's, which it does not pull in
  qt6-charts-dev libqt6opengl6-dev
  # Qt's own Hungarian texts: the buttons and file dialogs of the standard dialogs
  qt6-translations-l10n
  # Liberation Sans is fontconfig's "Arial", with Arial's metrics: the objects' captions measure
  # as they were laid out
  fonts-liberation2
  # libraries; minizip reads .xlsx workbooks (the variable import, and tests), freexl older .xls ones
  libssl-dev libxlsxwriter-dev libminizip-dev libfreexl-dev
  # tests read the exported workbooks with an independent reader and the printed PDF with Qt PDF; map
  # pages show PDF documents with it
  python3-openpyxl qt6-pdf-dev
  # tests write older .xls workbooks with an independent writer
  python3-xlwt
  # the web page object of map pages runs on the browser engine
  qt6-webengine-dev
  # databases: SQLite tool for repair, its library for the dataset layer, PostgreSQL for the data
  # store and its tests
  sqlite3 libsqlite3-dev postgresql
  # chart lines read a server's history rows through the PostgreSQL client library
  libpq-dev
  # a real X server with a small window manager for the tests of the windows a user sees; xvfb-run
  # (the gallery script) needs xauth, which xvfb only recommends
  xvfb xauth openbox libx11-dev
  # the window tests read the program's widgets over a session bus of their own and its
  # accessibility bus
  dbus-daemon at-spi2-core
  # the station opens files and addresses of its map buttons with the desktop's opener
  xdg-utils
  # independent peers and helpers for tests and benchmarks
  libmodbus-dev python3-pymodbus python3-serial python3-serial-asyncio libmuparser-dev socat
  # the SMS gateway tests make their certificates with it
  openssl
  # the PLC window pings a PLC's address
  iputils-ping
  # dissector of the FINS and PCOM test frames (text2pcap comes with it)
  tshark
  # alarm sounds: Qt Multimedia's audio output and decoder; GStreamer's plugins decode WAV, MP3 and
  # OGG files; sox makes the tests' sound files and measures what the tests recorded
  qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good sox
  # speech of alarm calls: the synthesiser library; its data package carries the Hungarian voice
  libespeak-ng-dev espeak-ng-data
  # map pages' video players: the media library and its basic plugins (demuxers, decoders, the
  # still-image input the tests play)
  libvlc-dev vlc-plugin-base
  # the mail sender speaks SMTP through libcurl; its tests serve SMTP with aiosmtpd
  libcurl4-openssl-dev python3-aiosmtpd
  # the picture download reads the web folder's listing with libxml2's HTML parser
  libxml2-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# Debian's npm conflicts with a node that brings its own npm: both only when node is missing.
command -v node >/dev/null || missing+=(nodejs npm)

if [ ${#missing[@]} -eq 0 ]; then
  echo "install: minden csomag megvan"
elif [ "$(id -u)" -ne 0 ]; then
  echo "install: hiányzó csomagok (${missing[*]}); futtassa rootként" >&2
  exit 1
else
  export DEBIAN_FRONTEND=noninteractive
  stamp=/var/lib/apt/periodic/tarvindo-update-stamp
  if [ ! -f "$stamp" ] || [ -n "$(find "$stamp" -mmin +360 2>/dev/null)" ]; then
    apt-get update -q
    mkdir -p "$(dirname "$stamp")" && touch "$stamp"
  fi
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The independent FINS/TCP client that checks the FINS test server, pinned, in a folder git
# ignores.
here=$(cd "$(dirname "$0")/.." && pwd)
npm_dir=$here/tests/peers/npm
omron_fins_version=0.5.0
installed=$(node -p "require('$npm_dir/node_modules/omron-fins/package.json').version" 2>/dev/null || true)
if [ "$installed" != "$omron_fins_version" ]; then
  mkdir -p "$npm_dir"
  npm install --prefix "$npm_dir" --no-audit --no-fund --no-save --loglevel=error \
    "omron-fins@$omron_fins_version"
fi
