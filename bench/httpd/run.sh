#!/usr/bin/env bash
# Throughput of the embedded HTTP server: a 500-byte JSON answer on 127.0.0.1,
# wrk at 1, 8 and 64 connections for 10 s each. Prints requests/s and p99.
# Usage: bench/httpd/run.sh [build-dir]   (default: build)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
server=$build/bin/httpd_bench_server
duration=${BENCH_SECONDS:-10}

command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 1; }
[ -x "$server" ] || cmake --build "$build" --target httpd_bench_server >/dev/null

# The server ends by itself after the runs even if this script is killed.
limit=$(( duration * 3 + 30 ))
fifo=$(mktemp -u)
mkfifo "$fifo"
"$server" 0 "$limit" >"$fifo" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r _ port <"$fifo"
url="http://127.0.0.1:$port/x-nmos/node/v1.3/self"

printf '%-12s %14s %10s %8s\n' connections requests/s p99 errors
for c in 1 8 64; do
  t=$(( c < 4 ? c : 4 ))
  out=$(wrk -t"$t" -c"$c" -d"${duration}s" --latency "$url")
  rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  errs=$(awk '/Socket errors|Non-2xx/ {print}' <<<"$out" | tr '\n' ' ')
  printf '%-12s %14s %10s %8s\n' "$c" "$rps" "$p99" "${errs:-0}"
done
