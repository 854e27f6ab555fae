# shellcheck shell=bash
# shellcheck disable=SC2154 # top, build, unprivileged and cleanups are test.sh's
# Sourced by scripts/test.sh as root, after the device tests' pass as nobody
# (which made "$unprivileged", a folder nobody can read): the desktop
# program's first start and one archiver round trip, as an operator runs them,
# by nobody with a home of its own, outside the group firebird, where the
# Firebird server package has made /tmp/firebird its group's (0770).
if [ ! -e /tmp/firebird ] && id firebird >/dev/null 2>&1; then
  install -d -o firebird -g firebird -m 0770 /tmp/firebird
fi
cp "$build/bin/Quillmark" "$build/bin/close_window" "$build/bin/archiver_tests" "$build/bin/libVaultra.so" \
  "$build/bin/libArchiver.so" "$top/tests/app/shell/smoke/smoke.sh" "$unprivileged/"
chmod -R a+rX "$unprivileged"
# The template as the build left it: the first start must be able to read it.
cp -p "$build/bin/Archiver.fdb" "$unprivileged/"
operator_home=$(mktemp -d)
cleanups+=("rm -rf '$operator_home'")
chown nobody "$operator_home"
as_operator() {
  (cd / && setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups --reset-env \
    env HOME="$operator_home" "$@")
}
echo "The desktop program's first start as an unprivileged user:"
as_operator bash "$unprivileged/smoke.sh" "$unprivileged/Quillmark" "$unprivileged/close_window"
echo "An archiver round trip as an unprivileged user:"
as_operator "$unprivileged/archiver_tests" --gtest_brief=1 \
  --gtest_filter='Archiver/RingWalk.EveryRingModeStoresEachRecordOnce/0'
