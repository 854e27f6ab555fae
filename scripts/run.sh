#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program on the
# embedded local database.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${NORVATH_BUILD_DIR:-$top/build}

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"

program="$build/bin/Quillmark"
if [ ! -x "$program" ]; then
  echo "The desktop program Quillmark is not part of the build yet; only the libraries and their tests are." >&2
  exit 1
fi
exec "$program"
