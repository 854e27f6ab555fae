#!/usr/bin/env bash
# Unpacks Debian's TinyXML source package (with Debian's patches applied) into
# installer-plugin/tinyxml-source/, which git ignores: the 32-bit plug-in
# compiles it in, since no Windows build of the library is packaged. When the
# package's source cannot be found, a deb-src entry is added for the mirror
# the installed binary package came from. Quiet when the source is there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
target=$top/installer-plugin/tinyxml-source

if compgen -G "$target/tinyxml-*/tinyxml.cpp" >/dev/null; then
  exit 0
fi

# Repeats the entry of the mirror that the installed binary package came from
# (options such as Signed-By included) as a deb-src entry.
add_deb_src() {
  local uri
  # The first line of the version table that names a mirror, such as
  # "500 http://deb.debian.org/debian bookworm/main amd64 Packages".
  uri=$(apt-cache policy libtinyxml-dev |
    awk '$1 ~ /^[0-9]+$/ && $2 ~ /^(https?|ftp|file):/ { sub(/\/$/, "", $2); print $2; exit }')
  if [ -z "$uri" ]; then
    echo "No configured mirror offers TinyXML; cannot add a deb-src entry." >&2
    exit 1
  fi
  local entry list=/etc/apt/sources.list.d/norvath-deb-src
  # One-line form: "deb [options] URI suite components".
  entry=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    grep -E "^[[:space:]]*deb[[:space:]].*[[:space:]]${uri}/?[[:space:]]" | head -n 1 || true)
  if [ -n "$entry" ]; then
    echo "$entry" | sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' >"$list.list"
  else
    # deb822 form: the stanza whose URIs hold the mirror, with its Types changed.
    entry=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk -v uri="$uri" 'BEGIN { RS = "" }
      $0 ~ ("URIs:[^\n]*" uri "/?([ \t\n]|$)") && $0 ~ "Types:[^\n]*deb([ \t\n]|$)" {
        sub(/Types:[^\n]*/, "Types: deb-src"); print; exit }')
    if [ -z "$entry" ]; then
      echo "Cannot find the entry of $uri to add a deb-src entry for it." >&2
      exit 1
    fi
    echo "$entry" >"$list.sources"
  fi
  echo "Added a deb-src entry for $uri"
}

if ! apt-cache showsrc tinyxml 2>/dev/null | grep -q '^Package: tinyxml$'; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "TinyXML's source package is not known to apt; run this script as root to add a deb-src entry." >&2
    exit 1
  fi
  if ! grep -qsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; then
    add_deb_src
  fi
  apt-get update -qq
fi

rm -rf "$target"
mkdir -p "$target"
# apt-get source warns when root downloads outside its sandbox; the download
# is still verified against the signed index.
(cd "$target" && apt-get source -qq tinyxml 2>&1 | grep -v 'unsandboxed as root' || true)
if ! compgen -G "$target/tinyxml-*/tinyxml.cpp" >/dev/null; then
  echo "apt-get source tinyxml did not unpack the sources into $target" >&2
  exit 1
fi
