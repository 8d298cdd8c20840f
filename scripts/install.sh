#!/usr/bin/env bash
# Installs every Debian package the station, its tests and its benchmarks need.
# Idempotent: a second run installs nothing new and does not refresh the lists again.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev
  # Qt 6.4
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
  qt6-serialport-dev libgl-dev fonts-dejavu-core
  # libraries
  libssl-dev
  # databases: SQLite tool for repair, PostgreSQL for the data store and its tests
  sqlite3 postgresql
  # independent peers and helpers for tests and benchmarks
  libmodbus-dev python3-pymodbus python3-serial python3-serial-asyncio libmuparser-dev socat
  # the PLC window pings a PLC's address
  iputils-ping
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install: every package is present"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install: missing packages (${missing[*]}); run as root" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
stamp=/var/lib/apt/periodic/tarvindo-update-stamp
if [ ! -f "$stamp" ] || [ -n "$(find "$stamp" -mmin +360 2>/dev/null)" ]; then
  apt-get update -q
  mkdir -p "$(dirname "$stamp")" && touch "$stamp"
fi
apt-get install -y -q --no-install-recommends "${missing[@]}"
