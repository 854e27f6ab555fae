#!/usr/bin/env bash
# Starts a Firebird server, the test web service and the CORBA naming service
# with the test servant over databases there, as the test command does, runs
# remote_database_bench against them and stops them again, also on failure.
# Build first: bash scripts/build.sh -DNORVATH_BUILD_BENCH=ON
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${NORVATH_BUILD_DIR:-$top/build}
bench="$build/bin/remote_database_bench"
if [ ! -x "$bench" ]; then
  echo "$bench is missing: bash scripts/build.sh -DNORVATH_BUILD_BENCH=ON" >&2
  exit 1
fi

# shellcheck source=tests/servers/common/cleanups.sh
source "$top/tests/servers/common/cleanups.sh"
trap stop_servers EXIT
for server in firebird soap omniorb; do
  # shellcheck source=/dev/null
  source "$top/tests/servers/$server.sh"
done

echo "$(nproc) cores, load average$(uptime | sed 's/.*load average//')"
"$bench"
