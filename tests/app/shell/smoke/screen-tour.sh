#!/usr/bin/env bash
# Photographs every window and dialog of the desktop program on a virtual X
# server, for a person to look at: text that does not fit and controls out of
# reach show there. Each screen size given (default 1280x1024 and 1024x768)
# is toured twice, the windows at the size they open with and maximized, into
# <picture folder>/<size>-opening and <picture folder>/<size>-maximized.
# Needs xvfb-run and ImageMagick's import; with openbox installed the windows
# get title bars, so cut titles show too.
#
# Usage: screen-tour.sh <build folder> <picture folder> [WIDTHxHEIGHT...]
set -euo pipefail
build=$1
pictures=$2
shift 2
sizes=("$@")
[ ${#sizes[@]} -ne 0 ] || sizes=(1280x1024 1024x768)
command -v import >/dev/null || { echo "import is missing: apt-get install imagemagick" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shot=$work/shot.sh
printf '#!/bin/sh\nimport -window root "$1"\n' >"$shot"
chmod +x "$shot"
for size in "${sizes[@]}"; do
  for mode in opening maximized; do
    folder=$pictures/$size-$mode
    mkdir -p "$folder"
    run=$work/$size-$mode
    mkdir -p "$run"
    cat >"$run/session.sh" <<SESSION
#!/bin/sh
if command -v openbox >/dev/null; then openbox & sleep 1; fi
exec "$build/bin/screen_tour" "$folder" "$shot" $([ $mode = maximized ] && echo maximized)
SESSION
    chmod +x "$run/session.sh"
    # A first start each time: no layout saved, no database yet.
    XDG_CONFIG_HOME=$run/config XDG_DATA_HOME=$run/data NORVATH_COMMON_DATA=$run/common \
      xvfb-run -a -s "-screen 0 ${size}x24" "$run/session.sh"
  done
done
