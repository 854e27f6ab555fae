#!/usr/bin/env bash
# The time from a termination signal to the end of the desktop program's
# process, in each state the signal may find it in: idle, a report computing
# (over 300,000 records, and over a month of one-second records), a read by
# hand, an automatic read, a silent logger in the middle of a read, the probe
# of a silent port, a report over a SOAP and over a CORBA database whose
# service has fallen silent (its request waits up to the silence bound: 120 s
# over SOAP, 10 min over CORBA), the splash of a start while another process
# holds the database's folder (held-splash), a map report whose picture takes
# seconds to load (map-picture), an object's journal reading the month's GPS
# records (journal-month); and from the main window's close button to the
# end during the month's report (close-report-month), during that journal's
# read (close-journal-month) and during the picture's load
# (close-map-picture). The
# promise is at most 5 s on two busy cores: the program runs on cores 0 and 1
# (taskset) beside `stress-ng --cpu 2` on the same cores, under a virtual X
# server of its own, each run in folders of its own. Prints the fastest, the
# median and the slowest end per state.
# Build first (the tests' program_in_state and close_window): bash scripts/build.sh
# The month's report and journal read a copy of the report benchmarks' database:
# $NORVATH_BENCH_FOLDER/month.fdb (default ./report-bench/month.fdb), which
# build/bin/report_engine_bench builds there on its first run (with
# -DNORVATH_BUILD_BENCH=ON); without it those states are left out.
# Usage: bash bench/shell/signal-exit-bench.sh [runs per state, default 5]
# NORVATH_EXIT_STATES="report report-month" times only those states.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${NORVATH_BUILD_DIR:-$top/build}
program="$build/bin/program_in_state"
runs=${1:-5}
limit_ms=5000
close_window="$build/bin/close_window"
every_state="idle report report-month close-report-month journal-month close-journal-month manual auto silent manual-silent probe held-splash report-soap report-corba map-picture close-map-picture"
read -ra states <<<"${NORVATH_EXIT_STATES:-$every_state}"
month=$(realpath -m "${NORVATH_BENCH_FOLDER:-report-bench}/month.fdb")
for tool in Xvfb stress-ng taskset flock; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
for built in "$program" "$close_window"; do
  [ -x "$built" ] || { echo "$built is missing: bash scripts/build.sh" >&2; exit 1; }
done

folder=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$folder"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$folder/display" 2>"$folder/xvfb.log" &
pids+=($!)
for _ in $(seq 1 600); do
  [ -s "$folder/display" ] && break
  sleep 0.1
done
[ -s "$folder/display" ] || { echo "Xvfb gave no display: $(cat "$folder/xvfb.log")" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$folder/display")
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

taskset -c 0,1 stress-ng --cpu 2 >/dev/null 2>&1 &
pids+=($!)

# Whether the program's state is reached: it says "ready", or for the splash
# its splash is shown.
reached() {
  if [ "$1" = held-splash ]; then
    "$close_window" program_in_state 0 --wait-only 2>/dev/null
  else
    grep -qx ready "$2"
  fi
}

# One run of `state`: the milliseconds from SIGTERM (or the close request) to
# the end, in `took`; false, saying why, when the state was not reached or the
# end was not clean.
run() {
  local state=$1 home=$folder/run out pid status sent in_state=$1
  rm -rf "$home"
  mkdir -p "$home/data" "$home/common/Norvath" "$home/config" "$home/runtime" "$home/work"
  chmod 700 "$home/runtime"
  case $state in
  report-month | close-report-month | journal-month | close-journal-month)
    cp "$month" "$home/common/Norvath/Verdan.fdb"
    in_state=${state#close-}
    ;;
  close-map-picture)
    in_state=map-picture
    ;;
  held-splash)
    # Held by this script on descriptor 9, which the program does not get.
    exec 9<"$home/common/Norvath"
    flock -x 9
    in_state=idle
    ;;
  esac
  out=$home/out
  (cd "$home/work" && XDG_DATA_HOME=$home/data NORVATH_COMMON_DATA=$home/common XDG_CONFIG_HOME=$home/config \
    XDG_RUNTIME_DIR=$home/runtime exec taskset -c 0,1 "$program" "$in_state" 9<&-) >"$out" 2>&1 &
  pid=$!
  for _ in $(seq 1 1200); do
    reached "$state" "$out" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! reached "$state" "$out"; then
    echo "  $state: not reached: $(tail -n 3 "$out")" >&2
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exec 9<&-
    return 1
  fi
  sent=$(date +%s%N)
  if [[ "$state" == close-* ]]; then
    "$close_window" Lettrova 10
  else
    kill -TERM "$pid"
  fi
  # An end that never comes is cut off after a minute and reported.
  (sleep 60 && kill -9 "$pid" 2>/dev/null) &
  local guard=$!
  wait "$pid"
  status=$?
  took=$((($(date +%s%N) - sent) / 1000000))
  kill "$guard" 2>/dev/null
  wait "$guard" 2>/dev/null
  exec 9<&-
  if [ "$status" -ne 0 ]; then
    echo "  $state: ended with $status: $(tail -n 3 "$out")" >&2
    return 1
  fi
}

echo "$(nproc) cores, the program on cores 0 and 1 with stress-ng --cpu 2 there;" \
  "load average$(uptime | sed 's/.*load average//')"
printf "%-18s %8s %8s %8s   (ms from SIGTERM or the close request to the end, %d runs)\n" state fastest median slowest \
  "$runs"
over=0
for state in "${states[@]}"; do
  if [[ "$state" == *-month ]] && [ ! -f "$month" ]; then
    echo "  $state: left out, $month is missing (build/bin/report_engine_bench builds it)" >&2
    continue
  fi
  times=()
  for _ in $(seq 1 "$runs"); do
    if run "$state"; then
      times+=("$took")
    else
      over=1
    fi
  done
  [ ${#times[@]} -gt 0 ] || continue
  mapfile -t sorted < <(printf "%s\n" "${times[@]}" | sort -n)
  printf "%-18s %8d %8d %8d\n" "$state" "${sorted[0]}" "${sorted[$((${#sorted[@]} / 2))]}" "${sorted[-1]}"
  [ "${sorted[-1]}" -le "$limit_ms" ] || over=1
done
if [ "$over" -ne 0 ]; then
  echo "Some end took longer than $limit_ms ms or was not clean." >&2
  exit 1
fi
echo "Every end within $limit_ms ms."
