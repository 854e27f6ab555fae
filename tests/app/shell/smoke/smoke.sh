#!/usr/bin/env bash
# Starts the real program the way a person would: once without a display,
# where it must say so and fail, then under a virtual X server of its own,
# where its main window must come up on folders of its own and end in order,
# saving its layout, on the standard close request and on SIGTERM; a second
# signal ends it at once. SIGTERM in the middle of a read, automatic or by
# hand, of a logger that answers or of one fallen silent, gives the read up
# instead of waiting it out, and leaves the database whole and free for the
# next start; so does Stop. The end of the process is not held up by its
# teardown, nor a start by another process holding the database's folder
# (whether the signal comes in the splash or in the wait for the folder), nor
# the close request or a signal by a report or a journal waiting in the
# database, nor a signal by a report waiting for a remote database's silent
# service.
# (How fast each end is, on a busy machine: bench/shell/signal-exit-bench.sh.)
# Each scenario runs on its own, in folders and under a virtual X server of
# its own, so that each has a guard of its own (the list: CMakeLists.txt).
# Arguments: the Quillmark program, the close-request helper, the program
# brought into a state (ProgramInState.cpp), the scenario.
set -uo pipefail
program=$1
close_window=$2
in_state=$3
scenario=$4

folder=$(mktemp -d)
xvfb_pid=
pid=
cleanup() {
  # A program a failed step left running goes too.
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$folder"
}
trap cleanup EXIT
mkdir -p "$folder/data" "$folder/common" "$folder/work" "$folder/runtime"
chmod 700 "$folder/runtime"
export XDG_DATA_HOME=$folder/data NORVATH_COMMON_DATA=$folder/common XDG_RUNTIME_DIR=$folder/runtime
unset QT_QPA_PLATFORM
cd "$folder/work"

fail() {
  echo "FAIL: $scenario: $*" >&2
  exit 1
}

# A virtual X server on a display number it picks itself: two servers started
# at once by other tests never race for the same number.
start_display() {
  command -v Xvfb >/dev/null || fail "Xvfb is missing; scripts/install-deps.sh installs it (xvfb)"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$folder/display" 2>"$folder/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 1 600); do
    [ -s "$folder/display" ] && break
    kill -0 $xvfb_pid 2>/dev/null || fail "Xvfb did not start: $(cat "$folder/xvfb.log")"
    sleep 0.1
  done
  [ -s "$folder/display" ] || fail "Xvfb gave no display number in 60 s"
  export DISPLAY=:$(head -n1 "$folder/display")
  unset WAYLAND_DISPLAY
}

# Starts the program with a settings folder of its own, in `pid`; it does not
# get descriptor 9 (hold_folder).
start() {
  export XDG_CONFIG_HOME=$folder/$1
  "$program" >"$folder/$1.out" 2>&1 9<&- &
  pid=$!
}

# Waits (bounded) for the program to end, in `status`; empty if it did not.
ended() {
  local seconds=$1 _
  status=
  for _ in $(seq 1 $((seconds * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      status=$?
      pid=
      return 0
    fi
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=
  return 1
}

# Waits (bounded) for the program started as `name` to end after `what`, and
# wants it ended with 0.
ended_cleanly() {
  ended 60 || fail "the program still ran 60 s after $2: $(cat "$folder/$1.out")"
  [ "$status" -eq 0 ] || fail "the program ended with $status after $2: $(cat "$folder/$1.out")"
}

shown() {
  "$close_window" Lettrova 120 --wait-only || fail "the main window was not shown; the program said: $(cat "$folder/$1.out")"
}

saved_layout() {
  grep -q "^MainState=" "$folder/$1/Norvath/Lettrova.conf" 2>/dev/null ||
    fail "no MainState in the settings file: $(cat "$folder/$1/Norvath/Lettrova.conf" 2>&1)"
}

# Starts the program in `state` (with options) with a settings folder named
# `name`, in `pid`, and waits until it says the state is reached.
start_in() {
  local name=$1
  shift
  export XDG_CONFIG_HOME=$folder/$name
  "$in_state" "$@" >"$folder/$name.out" 2>&1 &
  pid=$!
  for _ in $(seq 1 1200); do
    grep -qx ready "$folder/$name.out" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "the state was not reached: $(cat "$folder/$name.out")"
}

# The database opens for the next start and holds `records` of the object's
# 1200 journal records: all of a read, or none of one given up.
stored() {
  "$in_state" --check >"$folder/check.out" 2>&1 || fail "afterwards $(cat "$folder/check.out")"
  grep -qx "records $1 of 1200" "$folder/check.out" || fail "expected $1 records stored: $(cat "$folder/check.out")"
}

# Ends a program that came to `state` with SIGTERM: in order, its layout
# saved, nothing of a read given up stored.
terminate_in() {
  local state=$1
  kill -TERM "$pid"
  ended_cleanly "$state" SIGTERM
  saved_layout "$state"
  stored 0
}

# The common folder, held by this script on descriptor 9, which the program
# does not inherit: closing it lets go.
hold_folder() {
  mkdir -p "$folder/common/Norvath"
  exec 9<"$folder/common/Norvath"
  flock -x 9 || fail "the folder could not be locked"
}

log=$folder/data/Norvath/Vaultra.log
attaches() {
  iconv -f CP1251 -t UTF-8 "$log" 2>/dev/null | grep -c "Подкючение"
}

# Every scenario but the first runs under a virtual X server.
[ "$scenario" = headless ] || start_display

case $scenario in
headless)
  # Without a display: one plain line, a non-zero exit, no abort.
  if env -u DISPLAY -u WAYLAND_DISPLAY "$program" >"$folder/headless.out" 2>&1; then
    fail "without a display the program exited 0"
  fi
  if ! grep -q "xvfb-run -a bash scripts/run.sh" "$folder/headless.out" || [ "$(wc -l <"$folder/headless.out")" -ne 1 ]; then
    fail "without a display the program said: $(cat "$folder/headless.out")"
  fi
  ;;
closed)
  # The close button: the window manager's close request.
  start closed
  shown closed
  "$close_window" Lettrova 10 || fail "the close request found no window"
  ended_cleanly closed "the close request"
  saved_layout closed
  [ -f "$folder/common/Norvath/Verdan.fdb" ] || fail "no local database in the common folder"
  # The first start copied the template, which anyone may read, into a
  # database of the user's own, and opened it: nothing had to be created.
  template=$(dirname "$program")/Archiver.fdb
  if [ ! -r "$template" ] || [ $((0$(stat -c %a "$template") & 04)) -eq 0 ]; then
    fail "the template $template is not readable by everyone: $(stat -c %A "$template" 2>&1)"
  fi
  copy=$folder/common/Norvath/Verdan.fdb
  if [ "$(stat -c %u "$copy")" != "$(id -u)" ] || ! [[ "$(stat -c %a "$copy")" =~ ^6[04]0$ ]]; then
    fail "the local database is not the user's own: $(stat -c '%U %a' "$copy")"
  fi
  opened=$(iconv -f CP1251 -t UTF-8 "$log" 2>/dev/null)
  if [ -z "$opened" ] || grep -q -e "Невозможно подключиться" -e "Попытка создания" <<<"$opened"; then
    fail "the template copy was not opened as it was; Vaultra.log: $opened"
  fi
  ;;
terminated)
  # SIGTERM, as at the end of a session: the same orderly close.
  start terminated
  shown terminated
  kill -TERM "$pid"
  ended_cleanly terminated SIGTERM
  saved_layout terminated
  ;;
auto | silent | manual | manual-silent)
  # SIGTERM during a read: the read is given up at its next attempt instead
  # of being waited out, nothing of it is stored, and the program ends in
  # order. The logger answers slowly (a read of about 15 s), or answers 30
  # requests and then falls silent (each request then costs 51 attempts of
  # 3 s).
  start_in "$scenario" "$scenario"
  terminate_in "$scenario"
  ;;
stop)
  # Stop in the middle of a read of a logger fallen silent: automatic reading
  # is idle again, and reading by hand possible, once the attempt under way
  # ends.
  start_in stop silent --stop
  for _ in $(seq 1 600); do
    grep -qx idle "$folder/stop.out" && break
    sleep 0.1
  done
  grep -qx idle "$folder/stop.out" || fail "automatic reading was not idle 60 s after Stop"
  terminate_in stop
  ;;
again)
  # A second signal during a read by hand still ends the program at once. Two
  # of one kind sent at once may arrive as one.
  start_in again manual-silent
  kill -TERM "$pid"
  kill -INT "$pid"
  ended 60 || fail "the program still ran 60 s after two signals"
  [ "$status" -gt 128 ] || fail "the program ended with $status, not by the second signal: $(cat "$folder/again.out")"
  ;;
teardown)
  # Once the window is gone and the database closed, the rest of the teardown
  # may take only so long: here it never ends. The database is free by the
  # time the window is gone, which the program says before that teardown.
  start_in teardown idle --slow-teardown
  kill -TERM "$pid"
  ended_cleanly teardown SIGTERM
  grep -qx "database free" "$folder/teardown.out" || fail "$(cat "$folder/teardown.out")"
  ;;
held)
  # Another process holds the database's folder while the program starts:
  # the connect waits for it, and SIGTERM ends the wait and the program, with
  # no word of a busy folder.
  hold_folder
  start held
  for _ in $(seq 1 1200); do
    [ "$(attaches)" -gt 0 ] && break
    sleep 0.1
  done
  kill -TERM "$pid"
  ended_cleanly held "SIGTERM while another process held the database's folder"
  exec 9<&-
  iconv -f CP1251 -t UTF-8 "$log" | grep -q "Ожидание папки базы данных прервано: $folder/common/Norvath" ||
    fail "the signal did not end the wait for the folder: $(iconv -f CP1251 -t UTF-8 "$log" | tail -n 5)"
  ;;
held-splash)
  # The same with the signal in the splash, before the connect: it ends the
  # program too, and no box says the folder is busy.
  hold_folder
  start held-splash
  "$close_window" Quillmark 120 --wait-only || fail "no splash was shown: $(cat "$folder/held-splash.out")"
  kill -TERM "$pid"
  ended_cleanly held-splash "SIGTERM in the splash"
  exec 9<&-
  ;;
close-report | terminate-report | close-journal | terminate-journal)
  # The close button, or SIGTERM, while a report, or an object's journal,
  # waits in the database: the window goes, the database call is cancelled
  # and the program ends in order.
  start_in "$scenario" "${scenario#*-}-held"
  if [ "${scenario%%-*}" = close ]; then
    "$close_window" Lettrova 10 || fail "the close request found no window"
  else
    kill -TERM "$pid"
  fi
  ended_cleanly "$scenario" "the end was asked for"
  saved_layout "$scenario"
  ;;
terminate-report-soap | terminate-report-corba)
  # SIGTERM while a report's request waits for a remote database's service
  # that has fallen silent: the end cancels that call, which the service
  # would hold for its silence bound (120 s over SOAP, 10 min over CORBA).
  start_in "$scenario" "${scenario#terminate-}"
  kill -TERM "$pid"
  ended_cleanly "$scenario" "SIGTERM while a report waited for a silent service"
  iconv -f CP1251 -t UTF-8 "$log" | grep -q "Запрос к сервису прерван" ||
    fail "the end did not cancel the call waiting for the service: $(iconv -f CP1251 -t UTF-8 "$log" | tail -n 5)"
  ;;
twice)
  # A second signal before the close is done ends the program at once. It is
  # held stopped, so that both signals are waiting when it goes on.
  start twice
  shown twice
  kill -STOP "$pid"
  kill -INT "$pid"
  kill -TERM "$pid"
  kill -CONT "$pid"
  ended 60 || fail "the program still ran 60 s after two signals"
  [ "$status" -gt 128 ] || fail "the program ended with $status, not by the second signal: $(cat "$folder/twice.out")"
  ;;
*)
  fail "no such scenario"
  ;;
esac
echo "$scenario: passed"
