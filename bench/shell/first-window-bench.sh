#!/usr/bin/env bash
# The time from a fresh clone to the desktop program's first window: a clone
# of this repository (HEAD, or the commit given), `bash scripts/run.sh` in it
# on two cores (taskset, NORVATH_BUSY_CORES, 0,1 by default) under a virtual
# X server of its own, until the main window is shown. Packages are taken as
# installed (the install step then only checks). Prints the seconds.
# Needs this build's close_window (a test helper): bash scripts/build.sh
# Usage: bash bench/shell/first-window-bench.sh [commit]
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
close_window=${NORVATH_BUILD_DIR:-$top/build}/bin/close_window
cores=${NORVATH_BUSY_CORES:-0,1}
commit=${1:-HEAD}
[ -x "$close_window" ] || { echo "$close_window is missing: bash scripts/build.sh" >&2; exit 1; }

folder=$(mktemp -d)
xvfb_pid=
run_pid=
cleanup() {
  [ -n "$run_pid" ] && kill -- -"$run_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$folder"
}
trap cleanup EXIT

git clone -q --no-local "$top" "$folder/clone" && git -C "$folder/clone" checkout -q "$commit" || exit 1
# The plug-in's TinyXML source is fetched once per clone by the install step;
# a copy of this one's spares the download, which is not the build's time.
[ -d "$top/installer-plugin/tinyxml-source" ] && cp -r "$top/installer-plugin/tinyxml-source" "$folder/clone/installer-plugin/"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$folder/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 1 600); do
  [ -s "$folder/display" ] && break
  sleep 0.1
done
export DISPLAY=:$(head -n1 "$folder/display")
mkdir -p "$folder/data" "$folder/config" "$folder/common"
export XDG_DATA_HOME=$folder/data XDG_CONFIG_HOME=$folder/config NORVATH_COMMON_DATA=$folder/common

start=$(date +%s.%N)
setsid taskset -c "$cores" bash "$folder/clone/scripts/run.sh" >"$folder/run.log" 2>&1 &
run_pid=$!
if "$close_window" Lettrova 7200 --wait-only >/dev/null; then
  end=$(date +%s.%N)
  echo "first window after $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }') s on cores $cores ($(git -C "$folder/clone" log -1 --format=%h))"
else
  echo "no window; the run said:" >&2
  tail -n 20 "$folder/run.log" >&2
  exit 1
fi
