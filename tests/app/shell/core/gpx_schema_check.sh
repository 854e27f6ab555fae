#!/usr/bin/env bash
# The exported GPX files checked against the GPX 1.1 schema. Debian ships the
# schema in the package pytrainer: the package is fetched with apt-get
# download and the one file unpacked with dpkg-deb (nothing is installed),
# once per build folder.
#
# Usage: gpx_schema_check.sh <write_gpx_samples> <schema folder> <skip notice folder>
#
# Exits 77 (skipped) only when the package cannot be fetched, and then leaves
# the reason in the notice folder for the test command to repeat. Anything
# else that goes wrong is a failure.
set -euo pipefail
write_samples=$1
schema_folder=$2
notices=$3
schema=$schema_folder/Topografix_gpx11.xsd
rm -f "$notices/gpx-schema.txt"

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

for tool in apt-get dpkg-deb xmllint; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ! -s "$schema" ]; then
  if ! (cd "$work" && apt-get download pytrainer) >"$work/download.log" 2>&1; then
    mkdir -p "$notices"
    {
      echo "SKIPPED: gpx_schema_check: the GPX 1.1 schema could not be fetched (apt-get download pytrainer):"
      sed 's/^/  /' "$work/download.log"
      echo "  The exported GPX files were not checked against the schema."
    } | tee "$notices/gpx-schema.txt"
    exit 77
  fi
  dpkg-deb -x "$work"/pytrainer_*.deb "$work/package" || fail "cannot unpack the pytrainer package"
  unpacked=$work/package/usr/share/pytrainer/schemas/Topografix_gpx11.xsd
  [ -s "$unpacked" ] || fail "the pytrainer package holds no usr/share/pytrainer/schemas/Topografix_gpx11.xsd"
  mkdir -p "$schema_folder"
  cp "$unpacked" "$schema.part" && mv "$schema.part" "$schema"
fi

mkdir -p "$work/tracks"
"$write_samples" "$work/tracks" || fail "cannot write the sample tracks"
status=0
for track in "$work"/tracks/*.gpx; do
  xmllint --noout --schema "$schema" "$track" || status=1
done
[ "$status" -eq 0 ] || fail "exported GPX files break the GPX 1.1 schema"
echo "Every exported track is valid GPX 1.1."
