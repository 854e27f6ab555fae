#!/usr/bin/env bash
# Configures and builds into build/ (or $NORVATH_BUILD_DIR).
# Arguments: CMake options (-D...), and `--target NAME` (again for each) to
# build only those targets and what they need; without one, everything.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${NORVATH_BUILD_DIR:-$top/build}
options=()
targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = --target ]; then
    [ $# -ge 2 ] || { echo "build.sh: --target needs a name" >&2; exit 2; }
    targets+=(--target "$2")
    shift 2
  else
    options+=("$1")
    shift
  fi
done
# Ninja schedules the whole build at once, across targets.
if [ -f "$build/CMakeCache.txt" ] && ! grep -qx "CMAKE_GENERATOR:INTERNAL=Ninja" "$build/CMakeCache.txt"; then
  echo "build.sh: $build was configured for another build tool; configuring it afresh"
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build "$build" -j"${NORVATH_JOBS:-$(nproc)}" "${targets[@]}"
