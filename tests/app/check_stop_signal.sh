#!/usr/bin/env bash
# check_stop_signal.sh <vellmark> <the build's demo data> <empty folder to use>
# A headless run without a script, stopped with SIGINT once its first room runs: it ends as a
# closed window does, with exit code 0 and debug.log ending with the room's release. The run gets a
# generous minute to end by itself (a loaded machine is slow, and speed is not what this checks);
# past it the stop counts as lost.
set -euo pipefail
source "$(dirname "$0")/demo_run.sh"
program="$1" demo="$2" work="$3"
rm -rf "$work" && mkdir -p "$work" && cp "$demo/Vellmark.wad" "$work/"
cd "$work"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
unset ASAN_OPTIONS
start_demo_run "$program"
kill -INT "$pid"
if ! wait_demo_end 600; then
  kill -KILL "$pid"
  tail -n 20 output.txt
  echo "the run did not end within 60 s of SIGINT" >&2
  exit 1
fi
code=0
wait "$pid" || code=$?
if [ "$code" -ne 0 ]; then
  tail -n 20 output.txt
  echo "exit code $code after SIGINT; expected 0" >&2
  exit 1
fi
last=$(tail -n 3 debug.log)
case "$last" in
  *"Stopping on signal 2"*"Releasing room "*) ;;
  *) echo "debug.log does not end with the stop and the room's release:" >&2; tail -n 5 debug.log >&2; exit 1 ;;
esac
echo "stopped on SIGINT with exit code 0"
