#!/usr/bin/env bash
# What a hostile peer on the node's network tries against its HTTP server, on
# the program itself: build/bin/vyxnmos on the simulated card, started with
# ulimit -n 1024 (the usual limit of a service or a login shell), in a network
# namespace of its own with loopback only. bench/httpd/stress.py runs its
# phases against it: 2,000 connections that send nothing; 300 that send a
# header byte every 2 s; 100 PATCHes of 4 MiB held open, the last byte held
# back; 500 slow bodies; 500 slow readers; 390 connections from one address
# PATCHing 60 KiB bodies at 700 B/s (the client then comes from a second
# address). In each, a well-behaved client GETs /x-nmos/node/v1.3/self and PATCHes
# a receiver's staged parameters; per phase it prints the GET p50/p99, the
# PATCH answers, the program's threads, descriptors and RSS, and how many
# stress connections the program closed. STRESS_RUNS runs (default 3), each on
# a fresh program, then the median of each figure over the runs. Goal: GET p99
# <= 50 ms in every phase, every PATCH answered 200.
# Usage: bench/httpd/stress.sh [build-dir]   (default: build)
# Needs root (ip netns), python3 and curl. The phases' sizes and lengths are
# stress.py's STRESS_* variables; a run takes about 5 minutes.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
program=$build/bin/vyxnmos
[ -x "$program" ] || { echo "missing $program: build the target vyxnmos first" >&2; exit 1; }
for tool in ip python3 curl; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

if [ -z "${VYX_STRESS_NETNS:-}" ]; then
    [ "$(id -u)" = 0 ] || { echo "needs root: it runs in a network namespace of its own" >&2; exit 1; }
    ns=vyxstress$$
    ip netns add "$ns"
    trap 'ip netns del "$ns" 2>/dev/null || true' EXIT
    trap 'exit 130' INT TERM
    ip netns exec "$ns" ip link set lo up
    rc=0
    VYX_STRESS_NETNS=$ns ip netns exec "$ns" bash "$0" "$build" || rc=$?
    exit $rc
fi

# shellcheck source=../nmos/program.sh
. "$top/bench/nmos/program.sh"
work=$(mktemp -d /tmp/vyx-bench-stress.XXXXXX)
cleanup()
{
    local p
    for p in $program_pid $registry_pid; do
        kill "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "$(nproc --all) cores; load average $(cut -d' ' -f1-3 /proc/loadavg); network namespace $VYX_STRESS_NETNS"
registry_start "$work"
runs=${STRESS_RUNS:-3}
for run in $(seq "$runs"); do
    (umask 022 && mkdir -p "$work/run$run")
    # ulimit -n sets the soft and the hard limit: the program cannot raise it.
    program_start "$work/run$run" "$program" bash -c 'ulimit -n 1024 && exec "$0"'
    program_wait_up
    program_wait_registered "$work"
    pid=$(pgrep -P "$program_pid" | head -1)
    receiver=$(curl -sf "$base/x-nmos/connection/v1.1/single/receivers/" |
        python3 -c 'import json,sys; print(json.load(sys.stdin)[0].rstrip("/"))')
    echo "=== run $run of $runs: program $pid, open files $(awk '/Max open files/ {print $4}' "/proc/$pid/limits")"
    timeout "$bench_limit" python3 "$top/bench/httpd/stress.py" "$port" "$pid" "$receiver" | tee "$work/run$run.out"
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=
done

echo
echo "=== medians of $runs runs; load average $(cut -d' ' -f1-3 /proc/loadavg)"
cat "$work"/run*.out | python3 -c '
import collections, statistics, sys
rows = collections.OrderedDict()
for line in sys.stdin:
    if line.startswith("RESULT "):
        words = line.split()
        rows.setdefault(words[1], []).append(dict(w.split("=") for w in words[2:]))
print("| phase | GET p50 | GET p99 | GETs failed | PATCH 200 | threads (peak) | descriptors (peak) | RSS (peak) | closed by the node |")
print("|---|---|---|---|---|---|---|---|---|")
for phase, runs in rows.items():
    m = lambda k: statistics.median(float(r[k]) for r in runs)
    print("| %s | %.2f ms | %.2f ms | %d | %d of %d | %d | %d | %.1f MB | %d of %d |" % (
        phase, m("get_p50"), m("get_p99"), m("get_failed"), m("patch_200"), m("patch_total"),
        m("threads_peak"), m("fds_peak"), m("rss_peak"), m("closed"), m("opened")))
'
