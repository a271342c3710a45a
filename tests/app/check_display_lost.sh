#!/usr/bin/env bash
# check_display_lost.sh <vellmark> <the build's demo data> <empty folder to use>
# A run in a window on an X server (Xvfb) whose server is killed once the first room runs: the
# program ends within 5 s, with exit code 1 and a line that says the display was lost. (Xlib's
# own answer was exit(1) on the render thread, which then waited for itself, while the main
# thread waited for a frame: a hang.) Skipped only where Xvfb is not installed.
set -euo pipefail
source "$(dirname "$0")/demo_run.sh"
program="$1" demo="$2" work="$3"
if ! command -v Xvfb >/dev/null; then
  echo "Skipped: Xvfb is not installed (Debian package xvfb)"
  exit 0
fi
rm -rf "$work" && mkdir -p "$work" && cp "$demo/Vellmark.wad" "$work/"
cd "$work"
unset SDL_VIDEODRIVER ASAN_OPTIONS
export ALSOFT_DRIVERS=null
start_xvfb
start_demo_run "$program"
kill -KILL "$server"
if ! wait_demo_end 50; then
  tail -n 20 output.txt
  echo "the run did not end within 5 s of its X server's end" >&2
  exit 1
fi
code=0
wait "$pid" || code=$?
line="The connection to the display was lost: the program ends"
if [ "$code" -ne 1 ] || ! grep -qF "$line" output.txt || ! grep -qF "$line" debug.log; then
  tail -n 20 output.txt
  echo "exit code $code; expected 1 and the line \"$line\" in the output and debug.log" >&2
  exit 1
fi
echo "ended with exit code 1 when the display was lost"
