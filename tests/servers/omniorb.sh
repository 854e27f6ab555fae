# Sourced by scripts/test.sh after firebird.sh: starts a naming service
# (omniNames, a temporary data folder) and the CORBA test servant bound in it
# as core.Context/Vaultra.Object, both on 127.0.0.1 with free ports, over a
# database of their own on the Firebird test server. Exports how to reach them
# and registers their stop in `cleanups`. The servant's port stays the same
# for the whole run, so a test can restart it behind the same reference.

# shellcheck source=tests/servers/common/stop-process.sh
source "$(dirname "${BASH_SOURCE[0]}")/common/stop-process.sh"

# shellcheck source=tests/servers/common/free-port.sh
source "$(dirname "${BASH_SOURCE[0]}")/common/free-port.sh"

corba_stop_servers() {
  local dir=$1 pid
  shift
  for pid in "$@"; do
    stop_process "$pid"
  done
  rm -rf "$dir"
}

# Waits up to a minute (a busy machine starts slowly) for a file to appear
# while the process lives.
corba_wait_for() {
  local pid=$1 file=$2 waited
  for waited in $(seq 1 600); do
    [ -e "$file" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

corba_start_servers() {
  local servant="$build/bin/corba_test_servant"
  if [ -z "${NORVATH_TEST_FB_SERVER:-}" ]; then
    echo "omniorb.sh: the Firebird test server is not running" >&2
    return 1
  fi
  local dir naming_port servant_port names_pid servant_pid waited
  dir=$(mktemp -d "${TMPDIR:-/tmp}/norvath-corba-XXXXXX")
  chmod 755 "$dir"
  mkdir "$dir/names"
  naming_port=$(free_port)
  omniNames -start "$naming_port" -always -datadir "$dir/names" -errlog "$dir/names.log" \
    -ORBendPoint "giop:tcp:127.0.0.1:$naming_port" >/dev/null 2>&1 &
  names_pid=$!
  for waited in $(seq 1 600); do
    (: </dev/tcp/127.0.0.1/$naming_port) 2>/dev/null && break
    sleep 0.1
  done
  servant_port=$(free_port)
  XDG_DATA_HOME="$dir" "$servant" "127.0.0.1:$naming_port" "$servant_port" "$dir/service.fdb" "$dir/calls.log" "$dir/ready" \
    >"$dir/servant.log" 2>&1 &
  servant_pid=$!
  if ! corba_wait_for "$servant_pid" "$dir/ready"; then
    echo "omniorb.sh: the CORBA test servant did not start:" >&2
    cat "$dir/names.log" "$dir/servant.log" >&2
    corba_stop_servers "$dir" "$servant_pid" "$names_pid"
    return 1
  fi
  cleanups+=("corba_stop_servers '$dir' $servant_pid $names_pid")
  export NORVATH_TEST_CORBA_NAMING_PORT=$naming_port
  export NORVATH_TEST_CORBA_CALL_LOG=$dir/calls.log
  echo "CORBA naming service on 127.0.0.1:$naming_port, test servant on 127.0.0.1:$servant_port"
}

corba_start_servers
