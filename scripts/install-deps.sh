#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Idempotent: packages already present are not fetched again.
set -euo pipefail

# Each package with what uses it.
PKGS=(
  build-essential              # compilers
  cmake
  ninja-build
  ccache                       # compiler cache: scripts/test.sh and run.sh use it when present
  pkg-config                   # finds the dns_sd compatibility library
  git                          # the revision in the SDK version constants
  qtbase5-dev                  # Qt Core, Network, Test (the node, its tests)
  qtbase5-dev-tools            # moc
  libsqlite3-dev               # persistence store
  libmbedtls-dev               # signature checks of plug-ins
  openssl                      # the remote tests' keys and certificates, made at test time
  libavahi-compat-libdnssd-dev # mDNS discovery (dns_sd over Avahi)
  avahi-daemon                 # the e2e tests' own daemon in a private namespace
  avahi-utils                  # avahi-browse: the e2e set-up waits for that daemon with it
  dbus                         # the system bus configuration the e2e daemon talks on
  dbus-daemon
  iproute2                     # ip: the e2e namespace's loopback link
  util-linux                   # unshare: the e2e namespace
  libgtest-dev                 # GoogleTest (brings googletest)
  libgmock-dev
  clang                        # build-fuzz/: the fuzz targets, and the libraries and program once with clang
  libclang-rt-14-dev           # libFuzzer and the sanitizer runtimes for clang
  locales                      # locale-gen: the locales the string tests switch to (below)
  xvfb                         # xvfb-run: the log window's screenshot test
  xauth
  wrk                          # bench/ scripts
  curl
  python3
  nodejs                       # the tests' outside peers: SDP checker, Ember+ consumer (tests/package.json)
)
# One query for all of them: the package database is read once.
# (dpkg-query fails when it knows a package not at all: that one is missing too.)
installed=" $({ dpkg-query -W -f='${Package} ${Status}\n' "${PKGS[@]}" 2>/dev/null || true; } |
  awk '$NF == "installed" && $(NF-1) == "ok" { printf "%s ", $1 }')"
missing=()
for p in "${PKGS[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
# npm comes inside some nodejs builds; the Debian package would clash with those.
command -v npm >/dev/null 2>&1 || missing+=(npm)

# The string tests switch to a Latin-1 locale and to one with a decimal comma
# (and skip where there is none): de_DE in ISO-8859-1 and in UTF-8, as
# /etc/locale.gen names them.
LOCALES=("de_DE ISO-8859-1" "de_DE.UTF-8 UTF-8")
locales_missing() {
  local have
  have=" $(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | tr -d '-' | tr '\n' ' ')"
  [[ "$have" != *" de_de.iso88591 "* || "$have" != *" de_de.utf8 "* ]]
}
[ ${#missing[@]} -eq 0 ] && ! locales_missing && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps.sh: these packages or locales are missing: ${missing[*]} ${LOCALES[*]}" >&2
    echo "install-deps.sh: installing them needs root, and sudo is not installed." >&2
    echo "install-deps.sh: run this script as root (e.g. su -c scripts/install-deps.sh), or install sudo." >&2
    exit 1
  fi
  SUDO="sudo"
fi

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
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Each locale once in /etc/locale.gen (a commented line is switched on), then
# locale-gen builds what the file lists.
if locales_missing; then
  for l in "${LOCALES[@]}"; do
    if grep -Eqx "# *$l" /etc/locale.gen 2>/dev/null; then
      $SUDO sed -i -E "s/^# *$l\$/$l/" /etc/locale.gen
    elif ! grep -Fqx "$l" /etc/locale.gen 2>/dev/null; then
      echo "$l" | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
  done
  $SUDO locale-gen
fi
