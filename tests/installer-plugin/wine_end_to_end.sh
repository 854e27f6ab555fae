#!/usr/bin/env bash
# The installer plug-in in a real silent installer under wine: makensis builds
# end_to_end.nsi against the built Plinsto.dll, wine runs it once in a fresh
# 32-bit prefix under a virtual X server, and the files it left under drive_c
# are compared byte for byte.
#
# Usage: wine_end_to_end.sh <Plinsto.dll> <plinsto_write_desktop_reports> <skip notice folder>
#
# Exits 77 (skipped) only when the kernel refuses to run 32-bit programs, and
# then leaves the reason in the notice folder for the test command to repeat.
# Anything else that goes wrong is a failure.
set -euo pipefail
dll=$1
write_reports=$2
notices=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -f "$notices/plinsto-wine.txt"

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# wine's own 32-bit loader, from wine32:i386.
loader=/usr/lib/wine/wine
[ -x "$loader" ] || fail "$loader is missing: install wine32:i386 (scripts/install-deps.sh)"
for tool in makensis xvfb-run wine wineserver xmllint sha256sum; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh"
done
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko download prompt in a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  if [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fixtures=$work/fixtures
mkdir -p "$fixtures" "$work/plugin"
"$write_reports" "$fixtures" || fail "cannot write the desktop-form reports"
list_bytes() {
  local path
  for path in "$@"; do
    printf '<Report>\r\n    <File>%s</File>\r\n</Report>\r\n' "$path"
  done
}
list_bytes 'C:\Prog\t1.rep' 'C:\Prog\m1.rep' 'C:\Prog\m2.rep' >"$fixtures/maps.dat"
cp "$dll" "$work/plugin/Plinsto.dll"

makensis -V2 -DPLUGIN_DIR="$work/plugin" -DFIXTURES="$fixtures" -DOUT_FILE="$work/installer.exe" \
  "$here/end_to_end.nsi" || fail "makensis"

# The loader answers --version without a prefix or a display, so only a kernel
# that will not run it makes this fail.
if ! probe=$("$loader" --version 2>&1); then
  if [[ $probe == *"Exec format error"* ]]; then
    reason="this machine's kernel refuses 32-bit programs ($loader: Exec format error), so wine cannot run the installer"
    banner=$(printf '%s\n' \
      "########################################################################" \
      "SKIPPED: the installer plug-in's end-to-end test under wine" \
      "  $reason." \
      "  Plinsto.dll and the installer are built, the DLL's exports checked; the installer was not run." \
      "########################################################################")
    echo "$banner"
    mkdir -p "$notices"
    echo "$banner" >"$notices/plinsto-wine.txt"
    exit 77
  fi
  fail "$loader --version: $probe"
fi

status=0
timeout --kill-after=10 240 xvfb-run -a wine "$work/installer.exe" /S || status=$?
[ "$status" -eq 0 ] || fail "the installer under wine exited with $status"
wineserver -w || true

drive_c=$WINEPREFIX/drive_c
results=$drive_c/results
failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}
same_bytes() { cmp -s "$1" "$2"; }
list_is() {
  local file=$1
  shift
  cmp -s <(list_bytes "$@") "$file"
}
# A report file has two top-level elements: wrap it to give xmllint one.
report_field() {
  { printf '<?xml version="1.0" encoding="windows-1251"?>\n<w>'; cat "$1"; printf '</w>'; } |
    xmllint --xpath "string(/w/$2)" -
}
field_is() { [ "$(report_field "$1" "$2")" = "$3" ]; }

check "a new list holds the one report" list_is "$results/1" 'C:\Prog\reports\a.rep'
check "a path with a folder part is added again" \
  list_is "$results/2" 'C:\Prog\reports\a.rep' 'reports\a.rep'
check "an absolute path is added" list_is "$results/3" 'C:\Prog\reports\a.rep' 'reports\a.rep' 'C:\Prog\a.rep'
check "a.rep in C:\\Prog changes nothing" \
  [ "$(sha256sum <"$results/3")" = "$(sha256sum <"$results/4")" ]
check "a.rep in C:\\Other is added" \
  list_is "$results/5" 'C:\Prog\reports\a.rep' 'reports\a.rep' 'C:\Prog\a.rep' 'a.rep'
check "removing a path listed twice removes the first" \
  list_is "$results/6" 'C:\Prog\reports\a.rep' 'reports\a.rep' 'a.rep'

check "InstallMap sets the first map report's map file" field_is "$results/7" Report/MapFile 'C:\maps\x.map'
# Empty elements come back in the short form TinyXML prints after reading.
check "m1 keeps everything else byte for byte" cmp -s "$results/7" \
  <(LC_ALL=C sed -E -e 's|<([A-Za-z]+)></\1>|<\1 />|g' \
    -e 's|<MapFile>C:\\old\\y.map</MapFile>|<MapFile>C:\\maps\\x.map</MapFile>|' "$fixtures/m1.rep")
check "m1 keeps its multiplier" field_is "$results/7" 'Variables/Variable[1]/Multiplier' 1.500000
check "m1 keeps its constant" field_is "$results/7" 'Variables/Variable[SourceType=28]/Value' -56
check "UninstallMap with one entry clears it" field_is "$results/8" Report/MapFile ''
check "t1 is unchanged" same_bytes "$fixtures/t1.rep" "$drive_c/Prog/t1.rep"
check "m2 is unchanged" same_bytes "$fixtures/m2.rep" "$drive_c/Prog/m2.rep"
check "calls with too few entries change nothing" same_bytes "$results/6" "$results/9"
check "calls on an empty stack change nothing" same_bytes "$results/6" "$results/10"

expected_stack() {
  printf '%s\r\n' \
    '1: [C:\Prog\Report.dat] [C:\Prog\reports\a.rep]' \
    '2: [C:\Prog\Report.dat] [reports\a.rep]' \
    '3: [C:\Prog\Report.dat] [C:\Prog\a.rep]' \
    '4: [C:\Prog\Report.dat] [a.rep]' \
    '5: [C:\Prog\Report.dat] [a.rep]' \
    '6: [C:\Prog\Report.dat] [a.rep]' \
    '7: [C:\Prog\maps.dat] [C:\maps\x.map]' \
    '8: [C:\Prog\maps.dat]' \
    '9: [C:\Prog\Report.dat]' \
    '10:' \
    'done'
}
check "the stack is as each call found it, and the installer ran to its end" \
  cmp -s <(expected_stack) "$results/stack.txt"

if [ "$failures" -ne 0 ]; then
  echo "stack.txt:" >&2
  cat -A "$results/stack.txt" >&2 || true
  fail "$failures check(s)"
fi
echo "The installer plug-in passed under wine."
