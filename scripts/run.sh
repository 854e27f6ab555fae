#!/usr/bin/env bash
# Installs what is missing (which needs root only when something is), builds,
# and starts the desktop program Quillmark for the user who runs it, in the
# folder Norvath of that user's data folder, where its report list
# "Report.dat" lives. Without a display the program says so and exits
# non-zero; `xvfb-run -a bash scripts/run.sh` gives it a virtual one.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${NORVATH_BUILD_DIR:-$top/build}

"$top/scripts/install-deps.sh"
program="$build/bin/Quillmark"
# A build that root (or another user) made for everyone is started as it is:
# only its owner can bring it up to date.
if [ -e "$build" ] && [ ! -w "$build" ] && [ -x "$program" ]; then
  echo "$build is not writable for $(id -un): starting the program as built there."
else
  # The program and what it loads (its libraries, the template database),
  # not the tests: the first window waits for nothing else.
  "$top/scripts/build.sh" --target Quillmark
fi

folder="${XDG_DATA_HOME:-$HOME/.local/share}/Norvath"
mkdir -p "$folder"
cd "$folder"
exec "$program"
