#!/usr/bin/env bash
# Builds every fuzz target with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-fuzz/) and runs each on its seed corpus.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     default: 600 s each, every target
# Prints execs per second, coverage and findings per target; exits non-zero
# when any target found something (the inputs are in build-fuzz/fuzz-findings/).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
jobs=${VYX_JOBS:-$(nproc)}
dir=${VYX_FUZZ_DIR:-build-fuzz}

command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is not installed (scripts/install-deps.sh)" >&2; exit 1; }
. scripts/configure.sh
CC=clang CXX=clang++ vyx_fuzz_configure "$dir"
cmake --build "$dir" -j "$jobs" --target vyx_fuzz_all

mkdir -p "$dir/fuzz-findings" "$dir/fuzz-logs"
status=0
printf '%-24s %10s %12s %8s %8s  %s\n' target seconds execs/s cov ft findings
while read -r target corpus; do
  [ -n "$target" ] || continue
  if [ $# -gt 0 ] && [[ " $* " != *" $target "* ]]; then continue; fi
  scratch="$dir/fuzz-scratch/$target"
  mkdir -p "$scratch"
  log="$dir/fuzz-logs/$target.log"
  before=$(ls "$dir/fuzz-findings" | grep -c "^$target-" || true)
  ASAN_OPTIONS=detect_leaks=1 "$dir/bin/$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/fuzz-findings/$target-" \
    "$scratch" "$corpus" >"$log" 2>&1 || status=1
  after=$(ls "$dir/fuzz-findings" | grep -c "^$target-" || true)
  execs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  printf '%-24s %10s %12s %8s %8s  %s\n' "$target" "$seconds" "${execs:-?}" "${cov:-?}" "${ft:-?}" \
    "$((after - before))"
  [ "$after" -eq "$before" ] || status=1
done < "$dir/fuzz-targets.txt"
exit $status
