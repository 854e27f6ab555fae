#!/usr/bin/env bash
# Photographs every window and dialog of the desktop program at the size it
# opens with, on a virtual X server of the size given (default 1280x1024),
# into the folder given, for a person to look at: text that does not fit
# shows there. Needs xvfb-run and ImageMagick's import; with openbox
# installed the windows get title bars, so cut titles show too.
#
# Usage: screen-tour.sh <build folder> <picture folder> [WIDTHxHEIGHT]
set -euo pipefail
build=$1
pictures=$2
size=${3:-1280x1024}
command -v import >/dev/null || { echo "import is missing: apt-get install imagemagick" >&2; exit 1; }
mkdir -p "$pictures"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shot=$work/shot.sh
printf '#!/bin/sh\nimport -window root "$1"\n' >"$shot"
chmod +x "$shot"
cat >"$work/session.sh" <<SESSION
#!/bin/sh
if command -v openbox >/dev/null; then openbox & sleep 1; fi
exec "$build/bin/screen_tour" "$pictures" "$shot"
SESSION
chmod +x "$work/session.sh"
XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data NORVATH_COMMON_DATA=$work/common \
  xvfb-run -a -s "-screen 0 ${size}x24" "$work/session.sh"
