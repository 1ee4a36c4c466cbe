#!/usr/bin/env bash
# Sets up a fresh machine if needed, builds, and starts the node with a
# simulated card (config/sim/ovra-ip.json). Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

bash scripts/install-deps.sh
. scripts/configure.sh
vyx_configure build
cmake --build build -j "${VYX_JOBS:-$(nproc)}"

# Keep the program's stores inside the build tree: never a real home or /etc.
export VYX_USER_STORE=${VYX_USER_STORE:-$top/build/run/user}
export VYX_SYSTEM_STORE=${VYX_SYSTEM_STORE:-$top/build/run/system}
export VYX_FIRMWARE_DIR=${VYX_FIRMWARE_DIR:-$VYX_SYSTEM_STORE/qrx4/Firmware}
export VYX_QRX4_SIM_CONFIG=${VYX_QRX4_SIM_CONFIG:-$top/config/sim/ovra-ip.json}
# Unicast DNS-SD asks the servers of this resolver file. The demo asks none
# unless you point it at one (e.g. VYX_RESOLV_CONF=/etc/resolv.conf).
export VYX_RESOLV_CONF=${VYX_RESOLV_CONF:-/dev/null}
mkdir -p "$VYX_USER_STORE" "$VYX_SYSTEM_STORE"

if [ -x build/bin/vyxnmos ]; then
  exec build/bin/vyxnmos "$@"
fi
# Until the card bridge and tray program exist, the node runs over its
# test hardware double, serving the APIs on port 4003.
exec build/bin/nmos_fakehw_node "$@"
