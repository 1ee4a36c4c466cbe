#!/usr/bin/env bash
# Sets up a fresh machine if needed, builds, and starts the node with a
# simulated card (config/sim/ovra-ip.json). Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

bash scripts/install-deps.sh
. scripts/configure.sh
# A configured build/ regenerates itself when a CMake file changes: configure only once.
[ -f build/CMakeCache.txt ] || vyx_configure build
# Only what the demo runs: the program and the tool that changes its simulated card.
cmake --build build -j "${VYX_JOBS:-$(nproc)}" --target vyxnmos qrx4sim-ctl

# Keep the program's stores inside the build tree: never a real home or /etc.
export VYX_USER_STORE=${VYX_USER_STORE:-$top/build/run/user}
export VYX_SYSTEM_STORE=${VYX_SYSTEM_STORE:-$top/build/run/system}
export VYX_FIRMWARE_DIR=${VYX_FIRMWARE_DIR:-$VYX_SYSTEM_STORE/qrx4/Firmware}
export VYX_QRX4_SIM_CONFIG=${VYX_QRX4_SIM_CONFIG:-$top/config/sim/ovra-ip.json}
# Unicast DNS-SD asks the servers of this resolver file. The demo asks none
# unless you point it at one (e.g. VYX_RESOLV_CONF=/etc/resolv.conf).
export VYX_RESOLV_CONF=${VYX_RESOLV_CONF:-/dev/null}
# The program keeps its own settings (user switches, interface, fixed
# registry) under XDG_CONFIG_HOME: also inside the build tree for the demo.
export XDG_CONFIG_HOME=${XDG_CONFIG_HOME:-$top/build/run/config}
# The simulated card keeps its state in build/run (config/sim/ovra-ip.json
# names it). The program uses a folder only when nobody else can write it:
# what is made here is 0755 whatever the umask, and the folders above are as
# the checkout has them (a group others share that may write them is refused,
# with a line that names the folder).
(umask 022 && mkdir -p "$VYX_USER_STORE" "$VYX_SYSTEM_STORE" "$top/build/run" "$XDG_CONFIG_HOME")
# The node's URLs carry the first IPv4 address of an interface other than loopback; with
# none it says why in an Error: line and answers here on 127.0.0.1 only.
address=$(hostname -I 2>/dev/null | tr ' ' '\n' | grep -m1 -E '^[0-9]+(\.[0-9]+){3}$' || true)
echo "Node API: http://${address:-127.0.0.1}:4003/x-nmos/node/v1.3/"
exec build/bin/vyxnmos "$@"
