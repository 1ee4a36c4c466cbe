#!/usr/bin/env bash
# The node's HTTP APIs beside nginx serving the same bytes, on 127.0.0.1:
#  - the node (nmos_fakehw_node, or with "program" the program vyxnmos itself on
#    the simulated card of config/sim/ovra-ip.json, port 4003) registers with a
#    stand-in registry; its RSS and RssAnon when idle after registration;
#  - GET of the Node API sender list, wrk at 1, 8 and 64 connections (5 s,
#    threads = min(c, 4)) against the node and against nginx serving a file of
#    the node's own sender list bytes, interleaved, BENCH_ROUNDS rounds
#    (default 3) and the median ratio of each;
#  - GET of one sender's staged IS-05 parameters the same way at 8 connections;
#  - 200 sequential IS-05 receiver PATCHes with activate_immediate (ports
#    alternating, so each one reaches the card), median and p99, on the idle
#    node and while wrk -t4 -c32 polls the sender list, and 200 sender
#    PATCHes on the idle node, the median of BENCH_ROUNDS such series;
#  - GET /x-nmos/node/v1.3/self one after another for 10 s while the video
#    senders are activated in a loop (each activation writes the card), p50,
#    p99 and max, BENCH_ROUNDS rounds and their medians;
#  - at the end, the README's rows from this one run, with the core count and
#    the load average before and after.
# Usage: bench/nmos/run.sh [build-dir] [fakehw|program] (default: build,
# fakehw). Needs wrk, nginx, curl and python3; says which is missing.
# BENCH_ONLY=self runs only the GET /self measurement.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
subject=${2:-fakehw}
case $subject in
fakehw) node="$build/bin/nmos_fakehw_node" ;;
program) node="$build/bin/vyxnmos" ;;
*) echo "usage: $0 [build-dir] [fakehw|program]" >&2; exit 2 ;;
esac
# shellcheck source=../nginxref.sh
. "$top/bench/nginxref.sh"
# shellcheck source=program.sh
. "$top/bench/nmos/program.sh"
[ "${BENCH_ONLY:-}" = self ] || need_tools || exit 1
[ -x "$node" ] || { echo "missing $node: build the target $(basename "$node") first" >&2; exit 1; }

work=$(mktemp -d /tmp/vyx-bench-nmos.XXXXXX)
node_pid= poll_pid=
cleanup()
{
    local p
    for p in $poll_pid $node_pid $registry_pid; do
        kill "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    nginx_stop
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Every process started here also ends by itself after the limit (timeout),
# should this script be killed outright.
registry_start "$work"
if [ "$subject" = program ]; then
    program_start "$work" "$node" || exit 1
    node_pid=$program_pid
else
    port=$(free_port)
    base="http://127.0.0.1:$port"
    timeout "$bench_limit" "$node" --port "$port" --registry "127.0.0.1:$registry_port" >/dev/null 2>&1 &
    node_pid=$!
fi
program_wait_up || exit 1
program_wait_registered "$work" || exit 1
rss()
{
    local p
    p=$(pgrep -P "$node_pid" -x "$(basename "$node" | cut -c1-15)" || pgrep -P "$node_pid" | head -1)
    awk '/^VmRSS:/ {r = $2} /^RssAnon:/ {a = $2} END {printf "%.1f MB (RssAnon %.1f MB)", r / 1024, a / 1024}' "/proc/$p/status"
}
load_start=$(cut -d' ' -f1-3 /proc/loadavg)
echo "$(nproc --all) cores, $(nproc) of them for this run; load average $load_start"
echo "${BENCH_SECONDS:-5} s per wrk run; $(cat "$work/registered") resources registered"
idle_rss=$(rss)
echo "node RSS, idle after registration: $idle_rss"

# GET /self, one request after another, while another connection activates the video
# senders in turn with alternating ports, so every activation writes the card.
self_under_activations()
{
    python3 - "$port" <<'PY'
import http.client, json, statistics, sys, threading, time
port = int(sys.argv[1])
def get(conn, path):
    conn.request("GET", path)
    r = conn.getresponse()
    return r.status, r.read()
conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
senders = [s.rstrip("/") for s in json.loads(get(conn, "/x-nmos/connection/v1.1/single/senders/")[1])]
video = [s for s in senders
         if json.loads(get(conn, "/x-nmos/node/v1.3/senders/" + s)[1])["label"].rstrip("0123456789").endswith("TxVideo")]
stop = threading.Event()
activations = [0]
def activate():
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    i = 0
    while not stop.is_set():
        for s in video:
            body = json.dumps({"activation": {"mode": "activate_immediate"},
                               "transport_params": [{"destination_port": 6000 + 2 * (i % 2)}]})
            c.request("PATCH", "/x-nmos/connection/v1.1/single/senders/%s/staged" % s, body,
                      {"Content-Type": "application/json"})
            r = c.getresponse()
            r.read()
            if r.status != 200:
                sys.exit("PATCH answered %d" % r.status)
            activations[0] += 1
        i += 1
t = threading.Thread(target=activate)
t.start()
time.sleep(0.5)
times = []
end = time.perf_counter() + 10
while time.perf_counter() < end:
    t0 = time.perf_counter()
    status, _ = get(conn, "/x-nmos/node/v1.3/self")
    times.append((time.perf_counter() - t0) * 1000.0)
    if status != 200:
        sys.exit("GET /self answered %d" % status)
stop.set()
t.join()
times.sort()
print("median %.3f ms  p99 %.3f ms  max %.3f ms  %d GETs  %d activations" %
      (statistics.median(times), times[int(len(times) * 0.99) - 1], times[-1], len(times), activations[0]))
PY
}
self_rounds()
{
    : >"$work/self"
    for round in $(seq "${BENCH_ROUNDS:-3}"); do
        p=$(self_under_activations)
        echo "$p" >>"$work/self"
        echo "round $round GET /self while video senders are activated: $p"
    done
    awk '{print $2}' "$work/self" | sort -g | awk '{v[NR] = $1} END {printf "medians: p50 %.3f ms", v[int((NR + 1) / 2)]}'
    awk '{print $5}' "$work/self" | sort -g | awk '{v[NR] = $1} END {printf ", p99 %.3f ms\n", v[int((NR + 1) / 2)]}'
}
if [ "${BENCH_ONLY:-}" = self ]; then
    self_rounds
    exit 0
fi

senders=/x-nmos/node/v1.3/senders/
sender=$(curl -sf "$base/x-nmos/connection/v1.1/single/senders/" | python3 -c 'import json,sys; print(json.load(sys.stdin)[0].rstrip("/"))')
receiver=$(curl -sf "$base/x-nmos/connection/v1.1/single/receivers/" | python3 -c 'import json,sys; print(json.load(sys.stdin)[0].rstrip("/"))')
staged=/x-nmos/connection/v1.1/single/senders/$sender/staged
curl -sf "$base$senders" -o "$work/senders"
curl -sf "$base$staged" -o "$work/staged"
nginx_start "$work/senders" "$work/staged"
echo "sender list: $(wc -c <"$work/senders") bytes; staged: $(wc -c <"$work/staged") bytes"

echo "== GET $senders"
compare_rounds node "http://127.0.0.1:$nginx_port/senders" "$base$senders" 1 8 64 | tee "$work/senders.out"
echo "== GET $staged"
compare_rounds node "http://127.0.0.1:$nginx_port/staged" "$base$staged" 8 | tee "$work/staged.out"

patches()
{
    python3 - "$port" "$1" "$2" <<'PY'
import http.client, json, statistics, sys, time
port, kind, rid = int(sys.argv[1]), sys.argv[2], sys.argv[3]
# Ports alternate so that every activation changes what the card is given.
bodies = [json.dumps({"master_enable": True, "activation": {"mode": "activate_immediate"},
                      "transport_params": [{"destination_port": p}]}) for p in (5004, 5006)]
conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
times = []
for i in range(200):
    t0 = time.perf_counter()
    conn.request("PATCH", "/x-nmos/connection/v1.1/single/%s/%s/staged" % (kind, rid), bodies[i % 2],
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
print("median %.3f ms  p99 %.3f ms  max %.3f ms" %
      (statistics.median(times), times[int(len(times) * 0.99) - 1], times[-1]))
PY
}
# One series of 200 per round, BENCH_ROUNDS rounds each way; the rows give
# the median of the rounds' medians and of their p99s.
rounds=${BENCH_ROUNDS:-3}
echo "== 200 x PATCH .../single/receivers/$receiver/staged with activate_immediate, $rounds rounds"
: >"$work/patch-idle" >"$work/patch-polled" >"$work/patch-sender"
for round in $(seq "$rounds"); do
    p=$(patches receivers "$receiver")
    echo "$p" >>"$work/patch-idle"
    echo "round $round idle node:                    $p"
done
echo "== 200 x PATCH .../single/senders/$sender/staged with activate_immediate, $rounds rounds"
for round in $(seq "$rounds"); do
    p=$(patches senders "$sender")
    echo "$p" >>"$work/patch-sender"
    echo "round $round idle node:                    $p"
done
wrk -t4 -c32 -d"$bench_limit"s "$base$senders" >/dev/null 2>&1 &
poll_pid=$!
sleep 1
for round in $(seq "$rounds"); do
    p=$(patches receivers "$receiver")
    echo "$p" >>"$work/patch-polled"
    echo "round $round wrk -t4 -c32 polls senders/:  $p"
done
kill "$poll_pid" 2>/dev/null || true
wait "$poll_pid" 2>/dev/null || true
poll_pid=
# The median of one column of the rounds' lines.
column_median()
{
    awk -v c="$2" '{print $c}' "$1" | sort -g | awk '{v[NR] = $1} END {
        printf "%.3f", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
median_of() { echo "median $(column_median "$1" 2) ms  p99 $(column_median "$1" 5) ms"; }
patch_idle=$(median_of "$work/patch-idle")
patch_polled=$(median_of "$work/patch-polled")
patch_sender=$(median_of "$work/patch-sender")
echo "idle node, medians:                   $patch_idle"
echo "wrk -t4 -c32 polls senders/, medians: $patch_polled"
echo "sender, idle node, medians:           $patch_sender"
echo "== GET /x-nmos/node/v1.3/self while the video senders are activated, $rounds rounds"
self_medians=$(self_rounds | tail -1)
echo "$self_medians"
echo "node RSS after the runs: $(rss)"

# The medians as the README's rows.
rows()
{
    local first=$1 out=$2
    awk -v first="$first" '
        function group(v,   s, tail) {
            s = sprintf("%d", v)
            while (length(s) > 3) { tail = "," substr(s, length(s) - 2) tail; s = substr(s, 1, length(s) - 3) }
            return s tail
        }
        $1 == "median" { printf "| %s | %s | %s req/s | %s req/s | %s |\n", (n++ ? "" : first), $2, group($3), group($4), $5 }' "$out"
}
echo
echo "== README rows: $(nproc --all) cores ($(nproc) used), load average $load_start at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end"
echo "| request | connections | nginx | node | ratio |"
echo "|---|---|---|---|---|"
rows "GET \`$senders\` ($(wc -c <"$work/senders") bytes)" "$work/senders.out"
rows "GET \`.../single/senders/<id>/staged\` ($(wc -c <"$work/staged") bytes)" "$work/staged.out"
echo
echo "| measure | result |"
echo "|---|---|"
times() { awk '{printf "median %s ms, p99 %s ms", $2, $5}' <<<"$1"; }
echo "| 200 receiver PATCH \`.../staged\` with \`activate_immediate\`, idle node | $(times "$patch_idle") |"
echo "| the same while \`wrk -t4 -c32\` polls the sender list | $(times "$patch_polled") |"
echo "| 200 sender PATCH \`.../staged\` with \`activate_immediate\`, idle node | $(times "$patch_sender") |"
echo "| GET \`/self\` while the video senders are activated | ${self_medians#medians: } |"
echo "| node RSS, idle after registration | $idle_rss |"
