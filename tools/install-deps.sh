#!/usr/bin/env bash
# Installs every package Stayfetch needs to build, test, benchmark and run on
# Debian 12. Run as root. Safe to run again; prints nothing unless it fails.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libcurl4-openssl-dev libssl-dev openssl ca-certificates
  libsqlite3-dev sqlite3
  libcpp-httplib-dev
  unicode-data python3
  clang libclang-rt-14-dev
  libonig-dev libpcre2-dev
  fonts-noto-cjk
  xvfb xauth dbus dbus-x11
  desktop-file-utils dpkg-dev
  man-db groff-base
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

log=$(mktemp)
trap 'rm -f "$log"' EXIT
export DEBIAN_FRONTEND=noninteractive
if ! { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
