#!/usr/bin/env bash
# Sets up a fresh machine if needed, builds everything and runs every test.
# Then builds the areas that share memory or threads under AddressSanitizer
# and ThreadSanitizer and runs their tests again. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
jobs=${VYX_JOBS:-$(nproc)}
# Most tests wait on timers and sockets rather than compute: twice as many as
# there are cores run side by side.
test_jobs=${VYX_TEST_JOBS:-$((2 * jobs))}

bash scripts/install-deps.sh
. scripts/configure.sh
# The program and the tests use a folder only when nobody else can write it:
# what the build and the tests make is 0755 or tighter whatever the caller's
# umask (a test of the program under umask 002 sets its own).
umask 022

# Main build and every test. A warning fails it: the build is kept free of them.
vyx_configure build -DVYX_WERROR=ON
cmake --build build -j "$jobs"
# The label "slow" (cases of minutes) is left out; run it with ctest -L slow.
ctest --test-dir build --output-on-failure -j "$test_jobs" --timeout 600 -LE "^slow$"

# The clang step below builds every library under AddressSanitizer anyway: where
# it runs, the address labels run there too, and the libraries are not built a
# fourth time (on two cores that build alone took half an hour).
clang_step=0
if [ "${VYX_SKIP_FUZZ:-0}" != 1 ] && command -v clang++ >/dev/null 2>&1; then clang_step=1; fi
clang_labels=

# Sanitizer builds: a label set per sanitizer (see README). Set VYX_SKIP_SANITIZERS=1 to skip.
if [ "${VYX_SKIP_SANITIZERS:-0}" != 1 ]; then
  while read -r san labels; do
    [ -n "$san" ] || continue
    if [ "$san" = address ] && [ "$clang_step" = 1 ]; then
      clang_labels=$labels
      continue
    fi
    dir=build-$san
    # Each executable runs as a few shard processes, not a process a case:
    # starting an instrumented process costs more than most cases take.
    vyx_configure "$dir" -DVYX_SANITIZE="$san" -DVYX_BUILD_BENCH=OFF -DVYX_TEST_SHARDS="$test_jobs"
    targets=()
    for l in ${labels//|/ }; do targets+=("${l}_tests"); done
    cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
    ASAN_OPTIONS=detect_leaks=1 TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
      ctest --test-dir "$dir" --output-on-failure -j "$test_jobs" --timeout 900 -L "^($labels)\$"
  done < "$top/scripts/sanitize.list"
fi

# Fuzz targets, where clang is installed: a short bounded run of each on its
# seed corpus; any finding fails. scripts/fuzz.sh runs them longer.
# The same clang build (-O1) also makes every library and the program, and
# links every library object into vyx_link_check: a symbol that gcc's build
# never references (a static const member used by reference, never defined)
# fails here. With the address labels (above) it also builds and runs their
# tests, as shard processes. Set VYX_SKIP_FUZZ=1 to skip.
if [ "$clang_step" = 1 ]; then
  CC=clang CXX=clang++ vyx_fuzz_configure build-fuzz -DVYX_TEST_SHARDS="$test_jobs"
  targets=(vyx_fuzz_all vyxnmos vyx_link_check)
  for l in ${clang_labels//|/ }; do targets+=("${l}_tests"); done
  cmake --build build-fuzz -j "$jobs" --target "${targets[@]}"
  ctest --test-dir build-fuzz --output-on-failure -j "$jobs" --timeout 300 -L "^fuzz\$"
  if [ -n "$clang_labels" ]; then
    ASAN_OPTIONS=detect_leaks=1 \
      ctest --test-dir build-fuzz --output-on-failure -j "$test_jobs" --timeout 900 -L "^($clang_labels)\$"
  fi
fi
