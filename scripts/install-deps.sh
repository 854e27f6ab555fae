#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Safe to run again: apt is only asked when something is missing.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  # common runtime
  libboost-dev
  # database library: Firebird client, embedded engine, isql-fb, and the
  # server the tests start on 127.0.0.1
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
  # the web service client: stub generators, runtime (with https), the schema
  # checker of the message tests, and the TLS peer of the https tests with
  # the tool that makes its certificates, and zlib for the compressed replies
  # of the tests' peer (and the large PNGs of the map picture benchmark)
  gsoap libgsoap-dev libxml2-utils libxml2-dev libssl-dev openssl zlib1g-dev
  # the CORBA client: stub generator, ORB, and the naming service of the tests
  omniidl libomniorb4-dev omniorb-nameserver
  # report files
  libtinyxml-dev
  # the desktop program's views: Qt 5 widgets and Qt Test, Qwt (its pkg-config
  # file requires Qt5OpenGL's and Qt5Svg's), and for their tests the PDF text reader,
  # Python's csv reader and a font with Cyrillic letters
  qtbase5-dev libqt5opengl5-dev libqt5svg5-dev libqwt-qt5-dev poppler-utils python3 fonts-dejavu-core
  # the desktop program: the Plastique style, the desktop secret store for
  # its passwords; its smoke test runs it under a virtual X server and sends
  # the close request with a small Xlib helper
  qt5-style-plugins qtkeychain-qt5-dev libx11-dev
  # the map report's JPEG pictures, decoded with libjpeg directly
  libjpeg-dev
  # the password tests' secret store: a keyring daemon on a message bus of
  # their own, spoken to through libsecret
  gnome-keyring libsecret-1-0 dbus-daemon
  # Qt's own dialogs and buttons in Russian (qtbase_ru)
  qttranslations5-l10n
  # locale definitions: the report tests build a locale with a decimal comma;
  # time zone rules: the view tests run in a zone with a daylight-saving gap
  locales tzdata
  # the designer tests read saved report files with xmllint; the track export
  # tests read the written GPX files back with gpsbabel
  libxml2-utils gpsbabel
  # tests and benchmarks
  googletest libgtest-dev libbenchmark-dev socat
  # the Modbus peers of the device tests: libmodbus as an independent slave
  libmodbus-dev
  # scripts/test-busy.sh keeps the cores of its test passes busy
  stress-ng
  # installer plug-in: the 32-bit Windows cross compiler, the installer
  # compiler, and wine with a headless X server for its end-to-end test;
  # dpkg-dev unpacks TinyXML's source package; xmllint reads the results
  mingw-w64 nsis wine wine32:i386 xvfb xauth dpkg-dev libxml2-utils
)

# wine32 comes from the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "The i386 architecture is missing; run this script as root to add it." >&2
    exit 1
  fi
  dpkg --add-architecture i386
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done

if [ ${#missing[@]} -ne 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}; run this script as root to install them." >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

"$(dirname "$0")/fetch-tinyxml-source.sh"
