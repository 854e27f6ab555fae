#!/usr/bin/env bash
# The time from a termination signal to the end of the desktop program's
# process, in each state the signal may find it in: idle, a report computing
# (over 300,000 records, and over a month of one-second records), a read by
# hand, an automatic read, a silent logger in the middle of a read, the probe
# of a silent port, a report over a SOAP and over a CORBA database whose
# service has fallen silent (its request waits up to the silence bound: 120 s
# over SOAP, 10 min over CORBA). The promise is at most 5 s on two busy cores:
# the program runs on cores 0 and 1 (taskset) beside `stress-ng --cpu 2` on the
# same cores, under a virtual X server of its own, each run in folders of its
# own. Prints the fastest, the median and the slowest end per state.
# Build first (the tests' program_in_state): bash scripts/build.sh
# The month's report reads a copy of the report benchmarks' database:
# $NORVATH_BENCH_FOLDER/month.fdb (default ./report-bench/month.fdb), which
# build/bin/report_engine_bench builds there on its first run (with
# -DNORVATH_BUILD_BENCH=ON); without it that state is left out.
# Usage: bash bench/shell/signal-exit-bench.sh [runs per state, default 5]
# NORVATH_EXIT_STATES="report report-month" times only those states.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${NORVATH_BUILD_DIR:-$top/build}
program="$build/bin/program_in_state"
runs=${1:-5}
limit_ms=5000
every_state="idle report report-month manual auto silent manual-silent probe report-soap report-corba"
read -ra states <<<"${NORVATH_EXIT_STATES:-$every_state}"
month=$(realpath -m "${NORVATH_BENCH_FOLDER:-report-bench}/month.fdb")
for tool in Xvfb stress-ng taskset; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
[ -x "$program" ] || { echo "$program is missing: bash scripts/build.sh" >&2; exit 1; }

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

# One run of `state`: the milliseconds from SIGTERM to the end, in `took`;
# false, saying why, when the state was not reached or the end was not clean.
run() {
  local state=$1 home=$folder/run out pid status sent
  rm -rf "$home"
  mkdir -p "$home/data" "$home/common" "$home/config" "$home/runtime" "$home/work"
  chmod 700 "$home/runtime"
  if [ "$state" = report-month ]; then
    mkdir -p "$home/common/Norvath"
    cp "$month" "$home/common/Norvath/Verdan.fdb"
  fi
  out=$home/out
  (cd "$home/work" && XDG_DATA_HOME=$home/data NORVATH_COMMON_DATA=$home/common XDG_CONFIG_HOME=$home/config \
    XDG_RUNTIME_DIR=$home/runtime exec taskset -c 0,1 "$program" "$state") >"$out" 2>&1 &
  pid=$!
  for _ in $(seq 1 1200); do
    grep -qx ready "$out" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -qx ready "$out"; then
    echo "  $state: not reached: $(tail -n 3 "$out")" >&2
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 1
  fi
  sent=$(date +%s%N)
  kill -TERM "$pid"
  wait "$pid"
  status=$?
  took=$((($(date +%s%N) - sent) / 1000000))
  if [ "$status" -ne 0 ]; then
    echo "  $state: ended with $status: $(tail -n 3 "$out")" >&2
    return 1
  fi
}

echo "$(nproc) cores, the program on cores 0 and 1 with stress-ng --cpu 2 there;" \
  "load average$(uptime | sed 's/.*load average//')"
printf "%-14s %8s %8s %8s   (ms from SIGTERM to the end, %d runs)\n" state fastest median slowest "$runs"
over=0
for state in "${states[@]}"; do
  if [ "$state" = report-month ] && [ ! -f "$month" ]; then
    echo "  report-month: left out, $month is missing (build/bin/report_engine_bench builds it)" >&2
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
  printf "%-14s %8d %8d %8d\n" "$state" "${sorted[0]}" "${sorted[$((${#sorted[@]} / 2))]}" "${sorted[-1]}"
  [ "${sorted[-1]}" -le "$limit_ms" ] || over=1
done
if [ "$over" -ne 0 ]; then
  echo "Some end took longer than $limit_ms ms or was not clean." >&2
  exit 1
fi
echo "Every end within $limit_ms ms."
