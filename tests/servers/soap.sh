# Sourced by scripts/test.sh after firebird.sh: starts the test web service on
# 127.0.0.1 (a port the system picks) over a database of its own on the
# Firebird test server, exports its URL and registers its stop in `cleanups`.

# shellcheck source=tests/servers/common/stop-process.sh
source "$(dirname "${BASH_SOURCE[0]}")/common/stop-process.sh"

soap_stop_server() {
  local pid=$1 dir=$2
  stop_process "$pid"
  rm -rf "$dir"
}

soap_start_server() {
  local bin="$build/bin/soap_test_server"
  if [ -z "${NORVATH_TEST_FB_SERVER:-}" ]; then
    echo "soap.sh: the Firebird test server is not running" >&2
    return 1
  fi
  local dir pid waited
  dir=$(mktemp -d "${TMPDIR:-/tmp}/norvath-soap-XXXXXX")
  chmod 755 "$dir"
  XDG_DATA_HOME="$dir" "$bin" "$dir/service.fdb" "$dir/port" >"$dir/server.log" 2>&1 &
  pid=$!
  # A minute: a busy machine may be slow to start it.
  for waited in $(seq 1 600); do
    if [ -s "$dir/port" ]; then
      cleanups+=("soap_stop_server $pid '$dir'")
      export NORVATH_TEST_SOAP_URL="http://127.0.0.1:$(cat "$dir/port")/VerdanWebService/VerdanWebService.asmx"
      echo "SOAP test server at $NORVATH_TEST_SOAP_URL"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "soap.sh: the SOAP test server did not start:" >&2
  cat "$dir/server.log" >&2
  stop_process "$pid"
  rm -rf "$dir"
  return 1
}

soap_start_server
