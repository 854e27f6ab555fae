#!/usr/bin/env bash
# Fails when the build uses a Debian package that scripts/install-deps.sh does
# not bring in: a package installed here for another reason passes the build
# here and fails it on a fresh machine.
#
# It configures the whole project (tests, benchmarks and the installer
# plug-in's DLL on) into a throwaway folder and follows what the configure
# found:
# - every module a CMake file asks pkg_check_modules for, with its .pc file's
#   Requires and Requires.private to the end;
# - every CMake package configuration find_package loaded (Qt 5 components
#   and their own dependencies, GTest, benchmark, Boost, Qt5Keychain: each
#   leaves <Name>_DIR in the cache);
# - the compilers, the build tool, the programs and libraries our CMake files
#   find by name, and the libraries behind the find modules we use.
# The Debian package owning each file must be named in install-deps.sh or be
# reached from those names through Depends or Pre-Depends.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

packages=()
eval "$(sed -n '/^packages=(/,/^)/p' "$top/scripts/install-deps.sh")"

native=$(dpkg --print-architecture)
# A package name with its architecture, in `qualified`: an unqualified name
# is the native one's, and ":any" is satisfied by it too.
qualify() {
  case $1 in
    *:any) qualified=${1%:any}:$native ;;
    *:*) qualified=$1 ;;
    *) qualified=$1:$native ;;
  esac
}

declare -A reached=() reached_name=()
while read -r package; do
  package=${package#<}
  package=${package%>}
  qualify "$package"
  reached[$qualified]=1
  reached_name[${package%%:*}]=1
done < <(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances "${packages[@]}" | grep -v '^ ')

probe=$(mktemp -d "${TMPDIR:-/tmp}/norvath-check-deps-XXXXXX")
trap 'rm -rf "$probe"' EXIT
# The build tool of scripts/build.sh.
if ! cmake -S "$top" -B "$probe" -G Ninja \
  -DNORVATH_BUILD_TESTS=ON -DNORVATH_BUILD_BENCH=ON -DNORVATH_PLUGIN_DLL=ON >"$probe/configure.log" 2>&1; then
  cat "$probe/configure.log" >&2
  echo "check-deps.sh: the project does not configure; a package it needs is missing (see above)" >&2
  exit 1
fi
cache="$probe/CMakeCache.txt"

# What each file is: "what needs it<TAB>file".
needs=()

# pkg-config modules, followed through their requirements.
mapfile -t prefixes < <(find "$top" -path "$top/build*" -prune -o \( -name CMakeLists.txt -o -name '*.cmake' \) \
  -print0 | xargs -0 cat | tr '\n' ' ' | grep -o 'pkg_check_modules( *[A-Za-z0-9_]*' | sed 's/.*( *//' | sort -u)
modules=()
for prefix in "${prefixes[@]}"; do
  arguments=$(sed -n "s/^__pkg_config_arguments_${prefix}:INTERNAL=//p" "$cache")
  IFS=';' read -r -a words <<<"$arguments"
  for word in "${words[@]}"; do
    case $word in
      REQUIRED | QUIET | IMPORTED_TARGET | GLOBAL | NO_CMAKE_PATH | NO_CMAKE_ENVIRONMENT_PATH) ;;
      *) modules+=("${word%%[<>=]*}") ;;
    esac
  done
done
declare -A seen=()
while [ ${#modules[@]} -ne 0 ]; do
  module=${modules[0]}
  modules=("${modules[@]:1}")
  [ -n "${seen[$module]:-}" ] && continue
  seen[$module]=1
  if ! directory=$(pkg-config --variable=pcfiledir "$module" 2>/dev/null); then
    echo "check-deps.sh: pkg-config module $module is not installed" >&2
    exit 1
  fi
  needs+=("pkg-config module $module"$'\t'"$directory/$module.pc")
  while read -r required _; do
    [ -n "$required" ] && modules+=("$required")
  done < <(pkg-config --print-requires --print-requires-private "$module")
done

# CMake package configurations.
while IFS='=' read -r entry directory; do
  name=${entry%_DIR:PATH}
  [ -d "$directory" ] || continue
  lower=$(echo "$name" | tr '[:upper:]' '[:lower:]')
  for file in "$directory/${name}Config.cmake" "$directory/${lower}-config.cmake"; do
    if [ -f "$file" ]; then
      needs+=("CMake package $name"$'\t'"$file")
      break
    fi
  done
done < <(grep -E '^[A-Za-z0-9_]+_DIR:PATH=/' "$cache")

# Compilers and build tool, what our CMake files find by name, and the
# libraries of the find modules whose imported targets we link.
named=$(find "$top" -path "$top/build*" -prune -o \( -name CMakeLists.txt -o -name '*.cmake' \) -print0 |
  xargs -0 grep -ohE 'find_(program|library)\( *[A-Za-z0-9_]+' | sed 's/.*( *//' | sort -u)
for variable in CMAKE_C_COMPILER CMAKE_CXX_COMPILER CMAKE_MAKE_PROGRAM PKG_CONFIG_EXECUTABLE \
  X11_X11_LIB LIBXML2_LIBRARY OPENSSL_SSL_LIBRARY OPENSSL_CRYPTO_LIBRARY $named; do
  file=$(sed -n "s/^${variable}:FILEPATH=//p" "$cache")
  [ -e "$file" ] && needs+=("$variable"$'\t'"$file")
done

# The owner of each file (of what it leads to, for a link no package owns:
# the compilers are links the alternatives system made), asked for all at once.
declare -A owners=()
files=()
for need in "${needs[@]}"; do
  file=${need#*$'\t'}
  files+=("$file" "$(realpath "$file")")
done
while IFS= read -r line; do
  case $line in
    *': /'*) owners[${line#*: }]=${line%%: /*} ;;
  esac
done < <(dpkg -S "${files[@]}" 2>/dev/null || true)

failed=0
for need in "${needs[@]}"; do
  what=${need%%$'\t'*}
  file=${need#*$'\t'}
  owner=${owners[$file]:-${owners[$(realpath "$file")]:-}}
  if [ -z "$owner" ]; then
    echo "check-deps.sh: $what ($file) comes from no Debian package" >&2
    failed=1
    continue
  fi
  # Several packages may share a path (a folder): any of them will do.
  found=0
  for package in ${owner//,/ }; do
    qualify "$package"
    if [ -n "${reached[$qualified]:-}" ]; then
      found=1
    elif [ "$(dpkg-query -W -f='${Architecture}' "$qualified" 2>/dev/null)" = all ] &&
      [ -n "${reached_name[${package%%:*}]:-}" ]; then
      found=1
    fi
  done
  if [ $found -eq 0 ]; then
    echo "check-deps.sh: $what ($file) comes from the package ${owner//, / or }," \
      "which scripts/install-deps.sh does not install" >&2
    failed=1
  fi
done
if [ $failed -ne 0 ]; then
  exit 1
fi
echo "check-deps.sh: every package the build uses is installed by scripts/install-deps.sh (${#needs[@]} files checked)"
