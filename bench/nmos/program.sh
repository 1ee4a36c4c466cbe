# Shared by the benchmark scripts (sourced, not run): the program vyxnmos on
# the simulated card of config/sim/ovra-ip.json, port 4003, with its stores,
# settings, card state and single-instance key in a work folder, and a
# stand-in registry (bench/nmos/registry.py) as its fixed registry.
#
#   registry_start WORK     starts the stand-in; sets registry_pid, registry_port
#   program_start WORK PROGRAM [WRAPPER...]
#                           starts PROGRAM (through WRAPPER, e.g. a shell that
#                           lowers a limit first); sets program_pid (the
#                           timeout's) and base
#   program_wait_up         until it answers on 4003 (10 s)
#   program_wait_registered WORK
#                           until the count of registered resources stays the same for 3 s (30 s)
# Everything started here ends by itself after $bench_limit seconds.

bench_limit=${BENCH_LIMIT_SECONDS:-900}
registry_pid= program_pid=

registry_start()
{
    local work=$1
    mkfifo "$work/registry-port"
    timeout "$bench_limit" python3 "$top/bench/nmos/registry.py" "$work/registered" >"$work/registry-port" &
    registry_pid=$!
    read -r _ registry_port <"$work/registry-port"
}

program_start()
{
    local work=$1 program=$2
    shift 2
    port=4003
    base="http://127.0.0.1:$port"
    ! curl -s -o /dev/null "$base/" || { echo "port $port is taken" >&2; return 1; }
    # 0755 whatever the umask: the program uses only folders nobody else can write.
    (umask 022 && mkdir -p "$work/user" "$work/system" "$work/config/VYX" "$work/tmp")
    printf '[General]\nRegistryIp=127.0.0.1\nRegistryPort=%s\nRegistryVersion=13\n' "$registry_port" \
        >"$work/config/VYX/VYXNMOS.conf"
    python3 - "$top/config/sim/ovra-ip.json" "$work" >"$work/sim.json" <<'PY'
import json, sys
config = json.load(open(sys.argv[1]))
config["stateFile"] = sys.argv[2] + "/sim.state"
print(json.dumps(config))
PY
    VYX_QRX4_SIM_CONFIG="$work/sim.json" VYX_USER_STORE="$work/user/" VYX_SYSTEM_STORE="$work/system/" \
        VYX_RESOLV_CONF=/dev/null XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp" QT_QPA_PLATFORM=offscreen \
        VYX_SHM_NAMESPACE="bench$$" timeout "$bench_limit" "$@" "$program" >/dev/null 2>&1 &
    program_pid=$!
}

program_wait_up()
{
    for _ in $(seq 100); do
        curl -sf -o /dev/null "$base/x-nmos/" && return 0
        sleep 0.1
    done
    curl -sf -o /dev/null "$base/x-nmos/" || { echo "the node did not start" >&2; return 1; }
}

program_wait_registered()
{
    local work=$1 last=-1 same=0 now
    for _ in $(seq 300); do
        now=$(cat "$work/registered" 2>/dev/null || echo 0)
        if [ "$now" = "$last" ] && [ "$now" != 0 ]; then
            same=$((same + 1))
            [ "$same" -ge 30 ] && return 0
        else
            same=0
        fi
        last=$now
        sleep 0.1
    done
    echo "the node did not register" >&2
    return 1
}
