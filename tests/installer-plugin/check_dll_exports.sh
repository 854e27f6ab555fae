#!/usr/bin/env bash
# The installer plug-in is a 32-bit Windows DLL that exports exactly its four
# functions by plain name and needs no DLL beyond the system's own.
set -euo pipefail
dll=$1

dump=$(i686-w64-mingw32-objdump -p "$dll")
if ! grep -q 'file format pei-i386' <<<"$dump" || ! grep -qx $'\tDLL' <<<"$dump"; then
  echo "$dll is not a 32-bit Windows DLL"
  exit 1
fi
exports=$(echo "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/^\t\[/ { print $3 }' | sort | tr '\n' ' ')
expected="InstallMap InstallReport UninstallMap UninstallReport "
if [ "$exports" != "$expected" ]; then
  echo "exports: '$exports', expected: '$expected'"
  exit 1
fi

imports=$(echo "$dump" | awk '/DLL Name:/ { print toupper($3) }' | sort | tr '\n' ' ')
for import in $imports; do
  case "$import" in
    KERNEL32.DLL | MSVCRT.DLL | OLE32.DLL) ;;
    *) echo "imports $import: the runtime must be linked in"; exit 1 ;;
  esac
done
echo "Plinsto.dll: exports $exports; imports $imports"
