#!/usr/bin/env bash
# Throughput of the embedded HTTP server beside nginx serving the same bytes:
# the server's 500-byte JSON answer and an nginx (own temporary prefix) serving
# a file of exactly those bytes, both on 127.0.0.1. wrk at 1, 8 and 64
# connections, 5 s each, threads = min(c, 4), the two servers interleaved;
# BENCH_ROUNDS rounds (default 3) and the median ratio of each.
# Usage: bench/httpd/run.sh [build-dir]   (default: build)
# Needs wrk, nginx, curl and python3; says which is missing.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
server=$build/bin/httpd_bench_server
# shellcheck source=../nginxref.sh
. "$top/bench/nginxref.sh"
need_tools || exit 1
[ -x "$server" ] || cmake --build "$build" --target httpd_bench_server >/dev/null

work=$(mktemp -d /tmp/vyx-bench-httpd.XXXXXX)
pid=
cleanup()
{
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    nginx_stop
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The server also ends by itself after the limit, should this script be killed outright.
mkfifo "$work/port"
"$server" 0 "$bench_limit" >"$work/port" &
pid=$!
read -r _ port <"$work/port"
url="http://127.0.0.1:$port/x-nmos/node/v1.3/self"
curl -sf "$url" -o "$work/answer"
nginx_start "$work/answer"
echo "answer: $(wc -c <"$work/answer") bytes; $(nproc) cores; ${BENCH_SECONDS:-5} s per run"

compare_rounds httpd "http://127.0.0.1:$nginx_port/answer" "$url" 1 8 64
