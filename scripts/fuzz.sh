#!/usr/bin/env bash
# Builds every fuzz target with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-fuzz/) and runs each on its seed corpus.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     default: 600 s each, every target
#   VYX_FUZZ_JOBS=N scripts/fuzz.sh ...       N targets side by side (default 1)
# Each target takes one core while it runs, so N at most the cores to spare.
# Prints runs, execs per second, coverage and findings per target; exits
# non-zero when any target found something or failed (the inputs are in
# build-fuzz/fuzz-findings/, each run's output in build-fuzz/fuzz-logs/).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
jobs=${VYX_JOBS:-$(nproc)}
fuzz_jobs=${VYX_FUZZ_JOBS:-1}
dir=${VYX_FUZZ_DIR:-build-fuzz}

command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is not installed (scripts/install-deps.sh)" >&2; exit 1; }
. scripts/configure.sh
CC=clang CXX=clang++ vyx_fuzz_configure "$dir"
cmake --build "$dir" -j "$jobs" --target vyx_fuzz_all

mkdir -p "$dir/fuzz-findings" "$dir/fuzz-logs"

# Inputs that crashed, leaked, hung or ran out of memory. libFuzzer also keeps
# inputs slower than 10 s ("slow-unit-"): on a loaded machine those are mostly
# the machine's stalls, so they are kept but not counted.
findings() {
  ls "$dir/fuzz-findings" | grep -Ec "^$1-(crash|leak|timeout|oom)-" || true
}

# One target's run; its table row goes to fuzz-logs/<target>.row, and
# fuzz-logs/<target>.failed exists when it failed or found something.
run_one() {
  local target=$1 corpus=$2
  shift 2
  local scratch="$dir/fuzz-scratch/$target" log="$dir/fuzz-logs/$target.log"
  mkdir -p "$scratch"
  rm -f "$dir/fuzz-logs/$target.failed"
  local before after rc=0
  before=$(findings "$target")
  ASAN_OPTIONS=detect_leaks=1 "$dir/bin/$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/fuzz-findings/$target-" \
    "$@" "$scratch" "$corpus" >"$log" 2>&1 || rc=$?
  after=$(findings "$target")
  local runs execs cov ft
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  execs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  printf '%-24s %8s %12s %10s %8s %8s  %s%s\n' "$target" "$seconds" "${runs:-?}" "${execs:-?}" "${cov:-?}" \
    "${ft:-?}" "$((after - before))" "$([ $rc -eq 0 ] || echo " (exit $rc)")" >"$dir/fuzz-logs/$target.row"
  if [ $rc -ne 0 ] || [ "$after" -ne "$before" ]; then
    touch "$dir/fuzz-logs/$target.failed"
  fi
}

order=()
while read -r target corpus args; do
  [ -n "$target" ] || continue
  if [ $# -gt 0 ] && [[ " $* " != *" $target "* ]]; then continue; fi
  order+=("$target")
  while [ "$(jobs -rp | wc -l)" -ge "$fuzz_jobs" ]; do wait -n || true; done
  # shellcheck disable=SC2086 # the target's own flags, split as listed
  run_one "$target" "$corpus" $args &
done < "$dir/fuzz-targets.txt"
wait

status=0
printf '%-24s %8s %12s %10s %8s %8s  %s\n' target seconds runs execs/s cov ft findings
for target in "${order[@]}"; do
  cat "$dir/fuzz-logs/$target.row"
  [ ! -e "$dir/fuzz-logs/$target.failed" ] || status=1
done
exit $status
