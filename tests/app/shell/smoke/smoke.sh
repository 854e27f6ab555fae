#!/usr/bin/env bash
# Starts the real program the way a person would: once without a display,
# where it must say so and fail, and once under a virtual X server, where its
# main window must come up on folders of its own and close on the standard
# close request, saving its layout.
# Arguments: the Quillmark program, the close-request helper.
set -uo pipefail
program=$1
close_window=$2

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir -p "$folder/data" "$folder/config" "$folder/common" "$folder/work" "$folder/runtime"
chmod 700 "$folder/runtime"
export XDG_DATA_HOME=$folder/data XDG_CONFIG_HOME=$folder/config NORVATH_COMMON_DATA=$folder/common
export XDG_RUNTIME_DIR=$folder/runtime
cd "$folder/work"

# Without a display: one plain line, a non-zero exit, no abort.
if env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" >"$folder/headless.out" 2>&1; then
  echo "FAIL: without a display the program exited 0" >&2
  exit 1
fi
if ! grep -q "xvfb-run -a bash scripts/run.sh" "$folder/headless.out" || [ "$(wc -l <"$folder/headless.out")" -ne 1 ]; then
  echo "FAIL: without a display the program said:" >&2
  cat "$folder/headless.out" >&2
  exit 1
fi

if ! command -v xvfb-run >/dev/null; then
  echo "FAIL: xvfb-run is missing; scripts/install-deps.sh installs it" >&2
  exit 1
fi

# Under a virtual X server: the main window appears and closes on request.
cat >"$folder/session.sh" <<SESSION
"$program" >"$folder/program.out" 2>&1 &
pid=\$!
# The request is sent again until the program has gone, as a person clicks a
# second time: a window may carry its title before it is shown, and a hidden
# window takes no close request. Bounded: a program that never shows its
# window or ignores the request is stopped with SIGKILL, since the database
# client library takes SIGTERM over.
for i in \$(seq 1 60); do
  kill -0 \$pid 2>/dev/null || break
  "$close_window" Lettrova 2 2>/dev/null
  sleep 2
done
kill -9 \$pid 2>/dev/null
wait \$pid
SESSION
env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1024x768x24" bash "$folder/session.sh"
status=$?
if [ $status -ne 0 ]; then
  echo "FAIL: the program under xvfb-run ended with $status:" >&2
  cat "$folder/program.out" >&2
  exit 1
fi
if ! grep -q "^MainState=" "$folder/config/Norvath/Lettrova.conf" 2>/dev/null; then
  echo "FAIL: no MainState in the settings file:" >&2
  cat "$folder/config/Norvath/Lettrova.conf" >&2
  exit 1
fi
if [ ! -f "$folder/common/Norvath/Verdan.fdb" ]; then
  echo "FAIL: no local database in the common folder" >&2
  exit 1
fi
# The first start copied the template, which anyone may read, into a database
# of the user's own, and opened it: nothing had to be created.
template=$(dirname "$program")/Archiver.fdb
if [ ! -r "$template" ] || [ $((0$(stat -c %a "$template") & 04)) -eq 0 ]; then
  echo "FAIL: the template $template is not readable by everyone: $(stat -c %A "$template" 2>&1)" >&2
  exit 1
fi
copy=$folder/common/Norvath/Verdan.fdb
if [ "$(stat -c %u "$copy")" != "$(id -u)" ] || ! [[ "$(stat -c %a "$copy")" =~ ^6[04]0$ ]]; then
  echo "FAIL: the local database is not the user's own: $(stat -c '%U %a' "$copy")" >&2
  exit 1
fi
log=$(iconv -f CP1251 -t UTF-8 "$folder/data/Norvath/Vaultra.log" 2>/dev/null)
if [ -z "$log" ] || grep -q -e "Невозможно подключиться" -e "Попытка создания" <<<"$log"; then
  echo "FAIL: the template copy was not opened as it was; Vaultra.log:" >&2
  echo "$log" >&2
  exit 1
fi
echo "The main window came up and closed; its layout was saved."
