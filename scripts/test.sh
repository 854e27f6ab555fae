#!/usr/bin/env bash
# Installs what is missing, builds, starts the servers the tests need, runs
# every test, and stops the servers again, also on failure.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${NORVATH_BUILD_DIR:-$top/build}

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"

# Each tests/servers/<name>.sh, when sourced, starts one server on 127.0.0.1,
# exports what the tests need to reach it and appends its stop command to
# `cleanups`.
cleanups=()
stop_servers() {
  local i
  for ((i = ${#cleanups[@]} - 1; i >= 0; i--)); do
    eval "${cleanups[$i]}" || true
  done
}
trap stop_servers EXIT
for server in "$top"/tests/servers/*.sh; do
  [ -e "$server" ] || continue
  # shellcheck source=/dev/null
  source "$server"
done

cd "$build"
ctest --output-on-failure --timeout 300 -j"$(nproc)"
