#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Idempotent: packages already present are not fetched again.
set -euo pipefail

PKGS=(
  build-essential
  cmake
  ninja-build
  pkg-config
  git
  python3
  qtbase5-dev
  qtbase5-dev-tools
  libsqlite3-dev
  sqlite3
  libmbedtls-dev
  libavahi-compat-libdnssd-dev
  avahi-daemon
  avahi-utils
  dbus
  dbus-daemon
  libgtest-dev
  libgmock-dev
  googletest
  clang
  libclang-rt-14-dev
  iproute2
  util-linux
  procps
  wrk
  xvfb
  xauth
)

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# avahi-daemon and dbus must never start on the host's interfaces: the tests
# start their own copies inside a private network namespace.
made_policy=0
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod 755 /usr/sbin/policy-rc.d
  made_policy=1
fi
cleanup() { [ $made_policy -eq 1 ] && $SUDO rm -f /usr/sbin/policy-rc.d; return 0; }
trap cleanup EXIT

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
