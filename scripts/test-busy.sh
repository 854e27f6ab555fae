#!/usr/bin/env bash
# Runs every test of both builds several times on two cores that stress-ng
# keeps busy the whole time, as on a shared CI machine: a test that measures
# the machine instead of its fault goes red here. Not part of the test
# command; it builds as scripts/test.sh does (a no-op when the builds are up
# to date) and prints each pass's time and result, then a summary.
#   NORVATH_BUSY_CORES   the cores to run on and keep busy (default 0,1)
#   NORVATH_BUSY_ROUNDS  how many times both passes run (default 3)
# As root it also runs, each round, what the test command runs as nobody.
set -Eeuo pipefail
trap 'echo "test-busy.sh: \"$BASH_COMMAND\" ended with status $? (${BASH_SOURCE[0]}:$LINENO)" >&2' ERR
top=$(cd "$(dirname "$0")/.." && pwd)
build=${NORVATH_BUILD_DIR:-$top/build}
sanitized=${NORVATH_SANITIZER_BUILD_DIR:-$top/build-asan}
cores=${NORVATH_BUSY_CORES:-0,1}
rounds=${NORVATH_BUSY_ROUNDS:-3}

# Everything, the servers included, on those cores only.
if [ "${NORVATH_BUSY_PINNED:-}" != "$cores" ]; then
  exec env NORVATH_BUSY_PINNED="$cores" taskset -c "$cores" bash "$0" "$@"
fi
core_count=$(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' |
  awk -F- '{ n += (NF == 2 ? $2 - $1 + 1 : 1) } END { print n }')
jobs=${NORVATH_JOBS:-$core_count}
test_jobs=${NORVATH_TEST_JOBS:-$((jobs * 4 < 16 ? jobs * 4 : 16))}

"$top/scripts/install-deps.sh"
NORVATH_JOBS=$jobs NORVATH_SANITIZER_BUILD_DIR=$sanitized "$top/scripts/build-tested.sh"

# shellcheck source=tests/servers/common/cleanups.sh
source "$top/tests/servers/common/cleanups.sh"
# shellcheck source=tests/servers/common/stop-process.sh
source "$top/tests/servers/common/stop-process.sh"
trap stop_servers EXIT
for server in "$top"/tests/servers/*.sh; do
  [ -e "$server" ] || continue
  # shellcheck source=/dev/null
  source "$server"
done

# One busy worker per core, started after the builds and kept up to the end.
stress-ng --cpu "$core_count" --taskset "$cores" --quiet &
cleanups+=("stop_process $!")
echo "stress-ng keeps cores $cores busy; $rounds rounds of $test_jobs tests at once"

results=()
failed=0
# Runs one pass (its name, then the command), timed; its line in `results`.
# The pass runs in a subshell of its own that stops at its first failing step.
pass() {
  local name=$1 started status took
  shift
  started=$(date +%s)
  set +e
  (
    set -e
    "$@"
  )
  status=$?
  set -e
  took=$(($(date +%s) - started))
  results+=("$(printf '%-26s %3dm%02ds  %s' "$name" $((took / 60)) $((took % 60)) \
    "$([ "$status" -eq 0 ] && echo passed || echo "FAILED ($status)")")")
  echo "${results[-1]}"
  [ "$status" -eq 0 ] || failed=1
}
# The passes, run through pass().
# shellcheck disable=SC2317
run_ctest() {
  cd "$1"
  ctest --output-on-failure --timeout 300 -j"$test_jobs"
}
# shellcheck disable=SC2317
run_sanitized() {
  # shellcheck source=/dev/null
  source "$top/tests/sanitizers/options.sh"
  run_ctest "$sanitized"
}
# Its temporary folders go at the end of the pass.
# shellcheck disable=SC2317
as_nobody() {
  cleanups=()
  trap stop_servers EXIT
  # shellcheck source=tests/as-ordinary-user.sh
  source "$top/tests/as-ordinary-user.sh"
}

for round in $(seq 1 "$rounds"); do
  pass "round $round: tests" run_ctest "$build"
  pass "round $round: sanitizer pass" run_sanitized
  if [ "$(id -u)" -eq 0 ]; then
    pass "round $round: as nobody" as_nobody
  fi
done

echo "On cores $cores kept busy by stress-ng ($(nproc --all) cores in the machine):"
printf '%s\n' "${results[@]}"
exit "$failed"
