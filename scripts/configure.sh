# Sourced by test.sh and run.sh: vyx_configure DIR [CMAKE ARGS...] configures
# DIR with Ninja, or with the generator an existing DIR was made with (CMake
# cannot switch a build folder's generator; remove the folder to get Ninja).
vyx_configure() {
  local dir=$1
  shift
  local generator=(-G Ninja)
  if [ -f "$dir/CMakeCache.txt" ]; then
    local made
    made=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$dir/CMakeCache.txt")
    generator=()
    if [ -n "$made" ] && [ "$made" != Ninja ]; then
      echo "note: $dir/ was made with the \"$made\" generator and is built with it;" \
        "remove $dir/ to build with Ninja" >&2
    fi
  fi
  cmake -S . -B "$dir" "${generator[@]}" "$@" >/dev/null
}

# The fuzz build: clang, AddressSanitizer with UndefinedBehaviorSanitizer
# added, no benchmarks. Only the fuzz targets and what they link are built.
# -fsanitize=function and vptr stay off: Qt calls slots through casts they flag.
vyx_fuzz_configure() {
  local dir=$1
  shift
  vyx_configure "$dir" -DVYX_SANITIZE=address -DVYX_BUILD_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS=-fsanitize=undefined -fno-sanitize=function,vptr -fno-sanitize-recover=undefined" \
    "-DCMAKE_C_FLAGS=-fsanitize=undefined -fno-sanitize-recover=undefined" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=undefined" "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=undefined" "$@"
}
