#!/usr/bin/env bash
# Runs a command inside a private network and mount namespace that has only
# the loopback link (multicast on), its own D-Bus system bus and its own
# avahi-daemon bound to lo. Nothing reaches the host's interfaces or daemons.
# Exit code 77 means the set-up is not possible here (not root, tools missing, or
# namespaces refused, as in an unprivileged container even for root).
set -u

if [ "${1:-}" != "--inside" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: mDNS tests need root to make a private network namespace"
    exit 77
  fi
  for tool in unshare ip dbus-daemon avahi-daemon; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
      exit 77
    fi
  done
  if ! why=$(unshare --net --mount --propagation private true 2>&1); then
    echo "SKIP: cannot make a private network namespace here: ${why:-unshare failed}"
    exit 77
  fi
  exec unshare --net --mount --propagation private "$0" --inside "$@"
fi
shift

work=$(mktemp -d /tmp/vyx-netns.XXXXXX)
dbus_pid=""
avahi_pid=""
cleanup() {
  [ -n "$avahi_pid" ] && kill "$avahi_pid" 2>/dev/null
  [ -n "$dbus_pid" ] && kill "$dbus_pid" 2>/dev/null
  sleep 0.2
  [ -n "$avahi_pid" ] && kill -9 "$avahi_pid" 2>/dev/null
  [ -n "$dbus_pid" ] && kill -9 "$dbus_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A namespace made but without the rights to set it up (no CAP_NET_ADMIN or
# CAP_SYS_ADMIN inside) is not a failure of the tests either.
skip_setup() { echo "SKIP: cannot set up the private namespace: $1"; exit 77; }
why=$(ip link set lo up 2>&1 && ip link set lo multicast on 2>&1) || skip_setup "$why"
# VYX_NETNS_DUMMY=ADDRESS/PREFIX: a dummy interface d0 with that address beside lo, for a
# program that looks for a host interface other than loopback. A kernel without the dummy
# driver gets a veth pair instead (d0 and its peer d0p, both up, so d0 counts as running).
if [ -n "${VYX_NETNS_DUMMY:-}" ]; then
  if ! ip link add d0 type dummy 2>/dev/null; then
    why=$(ip link add d0 type veth peer name d0p 2>&1 && ip link set d0p up 2>&1) || skip_setup "$why"
  fi
  why=$(ip addr add "$VYX_NETNS_DUMMY" dev d0 2>&1 && ip link set d0 up 2>&1) || skip_setup "$why"
fi

# Private run folders: the host's bus and daemon sockets are never seen.
mkdir -p /run/dbus /run/avahi-daemon
why=$(mount -t tmpfs tmpfs /run/dbus 2>&1 && mount -t tmpfs tmpfs /run/avahi-daemon 2>&1) \
  || skip_setup "$why"

dbus-daemon --system --fork --print-pid=3 3>"$work/dbus.pid" || { echo "FAIL: dbus-daemon"; exit 1; }
dbus_pid=$(cat "$work/dbus.pid")

cat >"$work/avahi-daemon.conf" <<'CONF'
[server]
host-name=vyx-test
domain-name=local
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
ratelimit-interval-usec=0
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
[reflector]
enable-reflector=no
[rlimits]
CONF

avahi-daemon --no-drop-root --no-chroot --no-rlimits -f "$work/avahi-daemon.conf" \
  >"$work/avahi.log" 2>&1 &
avahi_pid=$!

# Wait until the daemon answers on the bus.
for _ in $(seq 1 100); do
  if avahi-browse -at -p >/dev/null 2>&1; then break; fi
  if ! kill -0 "$avahi_pid" 2>/dev/null; then
    echo "FAIL: avahi-daemon did not start:"; cat "$work/avahi.log"; exit 1
  fi
  sleep 0.1
done

export AVAHI_COMPAT_NOWARN=1
export VYX_E2E_NETNS=1
"$@"
rc=$?
if [ $rc -ne 0 ]; then
  echo "--- avahi-daemon log ---"; cat "$work/avahi.log"
fi
exit $rc
