# Sourced by scripts/test.sh: starts a Firebird server of its own on 127.0.0.1
# (a free port, a temporary folder holding its configuration, security database
# and lock files, a SYSDBA password made up here) for the server-mode database
# tests, exports how to reach it and registers its stop in `cleanups`.
# Never through systemd: the system's own server and its security database are
# left alone.

# shellcheck source=tests/servers/common/stop-process.sh
source "$(dirname "${BASH_SOURCE[0]}")/common/stop-process.sh"
# shellcheck source=tests/servers/common/free-port.sh
source "$(dirname "${BASH_SOURCE[0]}")/common/free-port.sh"

fb_write_config() {
  cat >"$1/firebird.conf" <<CONF
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $2
SecurityDatabase = $1/security3.fdb
UdfAccess = None
CONF
  # The desktop program names its database on a server by the bare name
  # "Verdan.fdb"; the server knows it as an alias.
  echo "Verdan.fdb = $1/Verdan.fdb" >"$1/databases.conf"
}

# The server's own shutdown can hang waiting for an attachment it never lets
# go of; it gets ten seconds before it is killed.
fb_stop_server() {
  local pid=$1 dir=$2
  stop_process "$pid"
  rm -rf "$dir"
}

fb_start_server() {
  local bin=/usr/sbin/firebird
  local security_sql=/usr/share/firebird/3.0/security.sql
  if [ ! -x "$bin" ] || [ ! -r "$security_sql" ]; then
    echo "firebird.sh: $bin or $security_sql is missing (package firebird3.0-server)" >&2
    return 1
  fi

  local dir password port pid tries
  dir=$(mktemp -d "${TMPDIR:-/tmp}/norvath-firebird-XXXXXX")
  mkdir -p "$dir/lock" "$dir/tmp"
  password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')

  # A security database of its own, holding only SYSDBA with that password.
  # The configuration names it before any user is made, so that the system's
  # security database is never touched.
  fb_write_config "$dir" 0
  {
    echo "create database '$dir/security3.fdb';"
    cat "$security_sql"
  } >"$dir/security.sql"
  echo "create user SYSDBA password '$password' using plugin Srp; commit;" >"$dir/sysdba.sql"
  if ! FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" isql-fb -q -b -i "$dir/security.sql" >"$dir/setup.log" 2>&1 ||
     ! FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" isql-fb -q -b -user SYSDBA -i "$dir/sysdba.sql" \
       "$dir/security3.fdb" >>"$dir/setup.log" 2>&1; then
    echo "firebird.sh: cannot build the security database:" >&2
    cat "$dir/setup.log" >&2
    rm -rf "$dir"
    return 1
  fi
  # The installed character sets and messages, found from the root folder.
  # The character set module is copied: Firebird refuses it behind a link.
  local root
  for root in /usr/lib/*/firebird/3.0; do
    [ -d "$root/intl" ] && cp -rL "$root/intl" "$dir/intl"
    [ -f "$root/firebird.msg" ] && ln -s "$root/firebird.msg" "$dir/firebird.msg"
  done
  [ -r /etc/firebird/3.0/plugins.conf ] && cp /etc/firebird/3.0/plugins.conf "$dir/"

  for tries in 1 2 3 4 5; do
    # A port nothing answers on; should another process take it first, the
    # server does not come up and the next port is tried.
    port=$(free_port)
    fb_write_config "$dir" "$port"
    FIREBIRD="$dir" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp" "$bin" >"$dir/server.log" 2>&1 &
    pid=$!
    # A minute: a busy machine may be slow to start it.
    local waited
    for waited in $(seq 1 600); do
      if (: </dev/tcp/127.0.0.1/$port) 2>/dev/null; then
        cleanups+=("fb_stop_server $pid '$dir'")
        export NORVATH_TEST_FB_SERVER="127.0.0.1/$port"
        export NORVATH_TEST_FB_PASSWORD="$password"
        echo "Firebird test server on 127.0.0.1:$port"
        return 0
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null || true
  done
  echo "firebird.sh: the Firebird test server did not start:" >&2
  cat "$dir/server.log" >&2
  rm -rf "$dir"
  return 1
}

fb_start_server
