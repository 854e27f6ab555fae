#!/usr/bin/env bash
# Builds the two configurations the tests run in (scripts/test.sh and
# scripts/test-busy.sh), warnings as errors in both:
# - build/ (or $NORVATH_BUILD_DIR): the build scripts/run.sh and
#   scripts/build.sh make, each source compiled on its own, so a source that
#   needs what another one included fails here as it fails for a user; the
#   benchmarks are built with it, never run;
# - build-asan/ (or $NORVATH_SANITIZER_BUILD_DIR): AddressSanitizer and
#   UndefinedBehaviorSanitizer, compiled in batches with line tables only
#   (NORVATH_QUICK_BUILD), which is quicker but would hide such a source. The
#   installer plug-in's DLL runs under wine, not as our native code: this
#   build leaves it out, and its native core is tested here.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
sanitized=${NORVATH_SANITIZER_BUILD_DIR:-$top/build-asan}

"$top/scripts/build.sh" -DNORVATH_WARNINGS_AS_ERRORS=ON -DNORVATH_QUICK_BUILD=OFF -DNORVATH_BUILD_BENCH=ON
NORVATH_BUILD_DIR=$sanitized "$top/scripts/build.sh" -DNORVATH_WARNINGS_AS_ERRORS=ON -DNORVATH_QUICK_BUILD=ON \
  -DNORVATH_SANITIZERS=ON -DNORVATH_PLUGIN_DLL=OFF
