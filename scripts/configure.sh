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
