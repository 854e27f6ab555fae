#!/usr/bin/env bash
# Installs what is missing, builds, starts the servers the tests need, runs
# every test, and stops the servers again, also on failure.
set -Eeuo pipefail
# A step that ends the run names itself: a failing command's own output may
# be far above the end, or none at all.
trap 'echo "test.sh: \"$BASH_COMMAND\" ended with status $? (${BASH_SOURCE[0]}:$LINENO)" >&2' ERR
top=$(cd "$(dirname "$0")/.." && pwd)
build=${NORVATH_BUILD_DIR:-$top/build}
# The same libraries and tests again with AddressSanitizer and
# UndefinedBehaviorSanitizer, for the memory and undefined-behaviour faults
# that tests pass over.
sanitized=${NORVATH_SANITIZER_BUILD_DIR:-$top/build-asan}

"$top/scripts/install-deps.sh"
# Every package the build uses must come from the install list, or a fresh
# machine fails where this one passes.
"$top/scripts/check-deps.sh"
"$top/scripts/build-tested.sh"

# Most tests wait on lines, time-outs and the disk far longer than they
# compute: several run per core.
jobs=${NORVATH_JOBS:-$(nproc)}
test_jobs=${NORVATH_TEST_JOBS:-$((jobs * 4 < 16 ? jobs * 4 : 16))}

# shellcheck source=tests/servers/common/cleanups.sh
source "$top/tests/servers/common/cleanups.sh"
# Tests that had to skip leave their reasons in skip-notices/ of the build;
# they are repeated after all other output, where nobody can miss them.
rm -rf "$build/skip-notices"
repeat_skip_notices() {
  cat "$build"/skip-notices/* 2>/dev/null || true
}
trap 'stop_servers; repeat_skip_notices' EXIT
for server in "$top"/tests/servers/*.sh; do
  [ -e "$server" ] || continue
  # shellcheck source=/dev/null
  source "$server"
done

cd "$build"
ctest --output-on-failure --timeout 300 -j"$test_jobs"

echo "Sanitizer pass:"
(
  # shellcheck source=/dev/null
  source "$top/tests/sanitizers/options.sh"
  cd "$sanitized"
  ctest --output-on-failure --timeout 300 -j"$test_jobs"
)

if [ "$(id -u)" -eq 0 ]; then
  # shellcheck source=tests/as-ordinary-user.sh
  source "$top/tests/as-ordinary-user.sh"
fi
