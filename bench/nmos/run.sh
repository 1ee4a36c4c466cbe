#!/usr/bin/env bash
# Load figures of the node's HTTP APIs against the fake-card node:
#   wrk GET of the Node API sender list and of one sender's staged IS-05
#   parameters (8 connections), then 200 IS-05 PATCHes with activate_immediate
#   reporting median and p99 latency. Everything runs on 127.0.0.1.
# Usage: bench/nmos/run.sh [build-dir] (default: build). Needs wrk, curl, python3.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
port=${VYX_BENCH_PORT:-4613}
duration=${VYX_BENCH_SECONDS:-10}
node="$build/bin/nmos_fakehw_node"
[ -x "$node" ] || { echo "missing $node: build the target nmos_fakehw_node first" >&2; exit 1; }

"$node" --port "$port" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true' EXIT
base="http://127.0.0.1:$port"
for _ in $(seq 50); do
  curl -sf "$base/x-nmos/" >/dev/null && break
  sleep 0.1
done

sender=$(curl -sf "$base/x-nmos/connection/v1.1/single/senders/" | python3 -c 'import json,sys; print(json.load(sys.stdin)[0].rstrip("/"))')
receiver=$(curl -sf "$base/x-nmos/connection/v1.1/single/receivers/" | python3 -c 'import json,sys; print(json.load(sys.stdin)[0].rstrip("/"))')

echo "== GET /x-nmos/node/v1.3/senders/ (8 connections, ${duration}s)"
wrk -t4 -c8 -d"${duration}s" "$base/x-nmos/node/v1.3/senders/"
echo "== GET /x-nmos/connection/v1.1/single/senders/$sender/staged (8 connections, ${duration}s)"
wrk -t4 -c8 -d"${duration}s" "$base/x-nmos/connection/v1.1/single/senders/$sender/staged"

echo "== 200 x PATCH .../single/receivers/$receiver/staged with activate_immediate"
python3 - "$port" "$receiver" <<'PY'
import http.client, json, statistics, sys, time
port, rx = int(sys.argv[1]), sys.argv[2]
body = json.dumps({"master_enable": True, "activation": {"mode": "activate_immediate"},
                   "transport_params": [{"destination_port": 5004}]})
conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
times = []
for i in range(200):
    t0 = time.perf_counter()
    conn.request("PATCH", "/x-nmos/connection/v1.1/single/receivers/%s/staged" % rx, body,
                 {"Content-Type": "application/json"})
    r = conn.getresponse()
    r.read()
    times.append((time.perf_counter() - t0) * 1000.0)
    if r.status != 200:
        sys.exit("PATCH answered %d" % r.status)
    if r.getheader("Connection", "").lower() == "close":
        conn.close()
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
times.sort()
print("PATCH latency ms: median %.3f  p99 %.3f  max %.3f" %
      (statistics.median(times), times[int(len(times) * 0.99) - 1], times[-1]))
PY
