# shellcheck shell=bash
# shellcheck disable=SC2154 # top, build and cleanups are test.sh's
# Sourced by scripts/test.sh as root, after the test passes.
#
# Serial ports behave differently for an ordinary user: a terminal's exclusive
# hold (TIOCEXCL) outlives close() and keeps even the holder's own reopen out
# unless it is released first, and root never sees this. So the device tests
# run once more as the unprivileged user nobody, from a copy it can read. The
# code they run is the same as root's, so the sanitizer pass leaves them out.
unprivileged=$(mktemp -d)
cleanups+=("rm -rf '$unprivileged'")
cp "$build/bin/device_tests" "$build/bin/libLinkora.so" "$unprivileged/"
chmod -R a+rX "$unprivileged"
echo "Device tests as an unprivileged user:"
# In four shares side by side: the tests mostly wait on their lines.
shares=4
for ((share = 0; share < shares; ++share)); do
  (cd / && setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups --reset-env \
    env GTEST_TOTAL_SHARDS=$shares GTEST_SHARD_INDEX=$share \
    "$unprivileged/device_tests" --gtest_brief=1 >"$unprivileged/share-$share.log" 2>&1) &
  share_runs[share]=$!
done
failed_shares=0
for ((share = 0; share < shares; ++share)); do
  wait "${share_runs[share]}" || failed_shares=$((failed_shares + 1))
  cat "$unprivileged/share-$share.log"
done
[ "$failed_shares" -eq 0 ] || { echo "device tests as an unprivileged user: $failed_shares of $shares shares failed" >&2; false; }

# Then the desktop program's first start and one archiver round trip, as an
# operator runs them, by nobody with a home of its own, outside the group
# firebird, where the Firebird server package has made /tmp/firebird its
# group's (0770).
if [ ! -e /tmp/firebird ] && id firebird >/dev/null 2>&1; then
  install -d -o firebird -g firebird -m 0770 /tmp/firebird
fi
cp "$build/bin/Quillmark" "$build/bin/close_window" "$build/bin/program_in_state" "$build/bin/archiver_tests" "$build/bin/libVaultra.so" \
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
echo "The desktop program's smoke scenarios as an unprivileged user:"
# The same scenarios as the build's smoke tests, taken from its test list.
scenarios=$(cd "$build" && ctest -N -R '^shell_smoke_' | sed -n 's/^ *Test *#[0-9]*: shell_smoke_//p')
[ -n "$scenarios" ] || { echo "no smoke scenarios in the build's test list" >&2; false; }
for scenario in $scenarios; do
  as_operator bash "$unprivileged/smoke.sh" "$unprivileged/Quillmark" "$unprivileged/close_window" \
    "$unprivileged/program_in_state" "$scenario"
done
echo "An archiver round trip as an unprivileged user:"
as_operator "$unprivileged/archiver_tests" --gtest_brief=1 \
  --gtest_filter='Archiver/RingWalk.EveryRingModeStoresEachRecordOnce/0'
