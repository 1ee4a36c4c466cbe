# Shared by the benchmark scripts (sourced, not run): a reference nginx on
# 127.0.0.1 serving one file, and wrk helpers. Everything nginx writes stays
# in its own temporary prefix.
#
#   nginx_start FILE...  serves each FILE's bytes at http://127.0.0.1:$nginx_port/<its name>
#   nginx_stop         stops it and removes its prefix (safe to call twice)
#   wrk_rps URL C      requests/s of wrk, 5 s (BENCH_SECONDS), threads = min(C, 4)
#   median A B C ...   the median of the numbers given
#   compare_rounds LABEL NGINX-URL URL C...
#                      BENCH_ROUNDS rounds (default 3) of wrk against nginx and
#                      URL in turn at each connection count C; prints every
#                      run with its ratio, then the medians

bench_limit=${BENCH_LIMIT_SECONDS:-900}  # every server started here ends by itself after this
nginx_pid=
nginx_prefix=

need_tools()
{
    local missing=0
    command -v wrk >/dev/null || { echo "wrk is not installed: apt-get install wrk" >&2; missing=1; }
    if ! command -v nginx >/dev/null && [ ! -x /usr/sbin/nginx ]; then
        echo "nginx is not installed (the reference server): apt-get install nginx" >&2
        missing=1
    fi
    command -v python3 >/dev/null || { echo "python3 is not installed: apt-get install python3" >&2; missing=1; }
    command -v curl >/dev/null || { echo "curl is not installed: apt-get install curl" >&2; missing=1; }
    return $missing
}

free_port()
{
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

nginx_start()
{
    local bin file
    bin=$(command -v nginx || echo /usr/sbin/nginx)
    nginx_prefix=$(mktemp -d /tmp/vyx-bench-nginx.XXXXXX)
    # Run as root, nginx workers drop to "nobody": they must be able to read the files.
    chmod 755 "$nginx_prefix"
    mkdir -p "$nginx_prefix/www" "$nginx_prefix/tmp"
    chmod 755 "$nginx_prefix/www"
    for file in "$@"; do
        cp "$file" "$nginx_prefix/www/"
        chmod 644 "$nginx_prefix/www/$(basename "$file")"
    done
    nginx_port=$(free_port)
    cat >"$nginx_prefix/nginx.conf" <<EOF
worker_processes auto;
daemon off;
pid $nginx_prefix/nginx.pid;
error_log $nginx_prefix/error.log warn;
events { worker_connections 1024; }
http {
    access_log off;
    client_body_temp_path $nginx_prefix/tmp/body;
    proxy_temp_path $nginx_prefix/tmp/proxy;
    fastcgi_temp_path $nginx_prefix/tmp/fastcgi;
    uwsgi_temp_path $nginx_prefix/tmp/uwsgi;
    scgi_temp_path $nginx_prefix/tmp/scgi;
    sendfile on;
    tcp_nodelay on;
    keepalive_timeout 65;
    keepalive_requests 100000000;
    server {
        listen 127.0.0.1:$nginx_port;
        root $nginx_prefix/www;
        default_type application/json;
    }
}
EOF
    # timeout: nginx ends by itself even when this script is killed outright.
    timeout "$bench_limit" "$bin" -p "$nginx_prefix" -e "$nginx_prefix/error.log" \
        -c "$nginx_prefix/nginx.conf" >/dev/null 2>&1 &
    nginx_pid=$!
    local i first
    first=$(basename "$1")
    for i in $(seq 100); do
        curl -sf -o /dev/null "http://127.0.0.1:$nginx_port/$first" && break
        kill -0 "$nginx_pid" 2>/dev/null || break
        sleep 0.05
    done
    for file in "$@"; do
        if ! cmp -s "$file" <(curl -sf "http://127.0.0.1:$nginx_port/$(basename "$file")"); then
            echo "nginx does not serve the bytes of $file:" >&2
            cat "$nginx_prefix/error.log" >&2 2>/dev/null
            return 1
        fi
    done
}

nginx_stop()
{
    if [ -n "$nginx_pid" ]; then
        kill "$nginx_pid" 2>/dev/null
        wait "$nginx_pid" 2>/dev/null
        nginx_pid=
    fi
    if [ -n "$nginx_prefix" ]; then
        rm -rf "$nginx_prefix"
        nginx_prefix=
    fi
}

wrk_rps()
{
    local url=$1 c=$2 t out
    t=$(( c < 4 ? c : 4 ))
    out=$(wrk -t"$t" -c"$c" -d"${BENCH_SECONDS:-5}s" "$url")
    if grep -q 'Non-2xx\|Socket errors' <<<"$out"; then
        echo "wrk reported errors for $url:" >&2
        grep 'Non-2xx\|Socket errors' <<<"$out" >&2
    fi
    awk '/^Requests\/sec:/ {printf "%.0f\n", $2}' <<<"$out"
}

median()
{
    printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

ratio()
{
    awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f\n", a / b}'
}

compare_rounds()
{
    local label=$1 reference=$2 url=$3 rounds=${BENCH_ROUNDS:-3} r c n o
    shift 3
    local -A ours theirs
    printf '%-6s %-12s %14s %14s %7s\n' round connections nginx "$label" ratio
    for r in $(seq "$rounds"); do
        for c in "$@"; do
            n=$(wrk_rps "$reference" "$c")
            o=$(wrk_rps "$url" "$c")
            theirs[$r,$c]=$n
            ours[$r,$c]=$o
            printf '%-6s %-12s %14s %14s %7s\n' "$r" "$c" "$n" "$o" "$(ratio "$o" "$n")"
        done
    done
    for c in "$@"; do
        local ns=() os=() rs=()
        for r in $(seq "$rounds"); do
            ns+=("${theirs[$r,$c]}")
            os+=("${ours[$r,$c]}")
            rs+=("$(ratio "${ours[$r,$c]}" "${theirs[$r,$c]}")")
        done
        printf '%-6s %-12s %14.0f %14.0f %7.2f\n' median "$c" "$(median "${ns[@]}")" "$(median "${os[@]}")" "$(median "${rs[@]}")"
    done
}
