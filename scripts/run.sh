#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program Quillmark
# in the folder Norvath of the user data folder, where its report list
# "Report.dat" lives. Without a display the program says so and exits
# non-zero; `xvfb-run -a bash scripts/run.sh` gives it a virtual one.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${NORVATH_BUILD_DIR:-$top/build}

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"

program="$build/bin/Quillmark"
folder="${XDG_DATA_HOME:-$HOME/.local/share}/Norvath"
mkdir -p "$folder"
cd "$folder"
exec "$program"
