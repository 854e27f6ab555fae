# Each tests/servers/<name>.sh, when sourced, starts one server on 127.0.0.1,
# exports what the tests need to reach it and appends its stop command to
# `cleanups`; stop_servers runs them, the last started first.
cleanups=()
stop_servers() {
  local i
  for ((i = ${#cleanups[@]} - 1; i >= 0; i--)); do
    eval "${cleanups[$i]}" || true
  done
}
