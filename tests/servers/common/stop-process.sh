# Stops a test server: the polite signal first, then, after ten seconds, the
# one it cannot ignore. The Firebird client library takes SIGTERM over in
# every process that links it and only closes its attachments there, so a
# server of ours on the client library can outlive the polite signal.
stop_process() {
  local pid=$1 waited
  kill "$pid" 2>/dev/null
  for waited in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
