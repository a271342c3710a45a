#!/usr/bin/env bash
# check_host_window.sh <vellmark> <host_window> <the build's demo data> <empty folder to use>
# The game inside another program's window, on an X server (Xvfb): the host program
# (tests/support/host_window.cpp) holds the game twice, given by -host=, then offered by the host's
# message after a window that no longer exists. Each time the game's window becomes the host's
# child, the host is told its number and sees the first frame inside it, and the game ends with
# exit code 0 when the host window (the first time) or the game's own window (the second) is
# closed, without an X error; debug.log tells the refused window. Skipped only where Xvfb is not
# installed.
set -euo pipefail
source "$(dirname "$0")/demo_run.sh"
program="$1" host="$2" demo="$3" work="$4"
if ! command -v Xvfb >/dev/null; then
  echo "Skipped: Xvfb is not installed (Debian package xvfb)"
  exit 0
fi
rm -rf "$work" && mkdir -p "$work" && cp "$demo/Vellmark.wad" "$work/"
cd "$work"
export ALSOFT_DRIVERS=null
unset ASAN_OPTIONS SDL_VIDEODRIVER

# expect_log <text>: debug.log holds a line with the text.
expect_log() {
  grep -qF "$1" debug.log || { tail -n 20 debug.log; echo "debug.log has no line with \"$1\"" >&2; exit 1; }
}

start_xvfb

for road in option offer; do
  if ! "$host" "$road" "$program" -resolution=480p -msaa=0 >output.txt 2>&1; then
    cat output.txt
    echo "the host's road \"$road\" failed" >&2
    exit 1
  fi
  grep '^host: ' output.txt
  if grep -q "X Error" output.txt; then
    echo "the game met an X error" >&2
    exit 1
  fi
  expect_log "is inside the host window"
done
expect_log "cannot be used: the display has no such window to hold the game's; it keeps its own window"
