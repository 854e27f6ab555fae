# Stops a test server: the polite signal first, then, after ten seconds, the
# one it cannot ignore. Our SOAP and CORBA servers end in order on SIGTERM;
# the Firebird server's own shutdown can hang on an attachment it never lets
# go of.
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
