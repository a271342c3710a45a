#!/usr/bin/env bash
# check_host_window.sh <vellmark> <host_window> <the build's demo data> <the build's game folder>
#                      <a hub save folder> <empty folder to use>
# The game inside another program's window, on an X server (Xvfb, a 1280 x 800 screen): the host
# program (tests/support/host_window.cpp) holds the game three ways.
# - option: the game, from a hub save, given a 1024 x 600 host in the screen's middle by -host=:
#   in the hub, after the display settings placed the window, its whole frame stands inside the
#   host from its top left corner; closing the host ends the game with exit code 0.
# - offer: the demo offered the screen's root window, then a window that no longer exists 200 times,
#   then the host: the root and the gone window are each refused in a line, a few lines and one
#   more tell the flood, and the host is taken; closing the game's window ends it with exit code 0.
# - closing: the demo whose host closes right as it entered it, and 1.5 s later, while it starts:
#   exit code 0 each time, and the folder's lock is free after it.
# Each time the game meets no X error of Xlib's own. Skipped only where Xvfb is not installed.
set -euo pipefail
source "$(dirname "$0")/demo_run.sh"
program="$1" host="$2" demo="$3" game="$4" hub="$5" work="$6"
if ! command -v Xvfb >/dev/null; then
  echo "Skipped: Xvfb is not installed (Debian package xvfb)"
  exit 0
fi
rm -rf "$work" && mkdir -p "$work"
cd "$work"
export ALSOFT_DRIVERS=null
unset ASAN_OPTIONS SDL_VIDEODRIVER

# expect_log <text>: debug.log holds a line with the text.
expect_log() {
  grep -qF "$1" debug.log || { tail -n 20 debug.log; echo "$(pwd): debug.log has no line with \"$1\"" >&2; exit 1; }
}

# hold <folder> <road> [host option]... -- [game option]...: the host's road in the folder.
hold() {
  local folder="$1" road="$2"
  shift 2
  local options=()
  while [ "$1" != "--" ]; do options+=("$1"); shift; done
  shift
  if ! (cd "$folder" && "$host" "$road" "${options[@]}" "$program" -msaa=0 -watch=1 "$@" >output.txt 2>&1); then
    cat "$folder/output.txt"
    echo "the host's road \"$road\" failed" >&2
    exit 1
  fi
  grep '^host: ' "$folder/output.txt"
  if grep -q "X Error" "$folder/output.txt"; then
    echo "the game met an X error in the road \"$road\"" >&2
    exit 1
  fi
}

start_xvfb 1280x800

mkdir hub demo closing
cp -r "$game/Vellmark.wad" "$game"/*.wav "$game/Music" "$game/Scripts" "$game/Steam" "$hub/Savegames" "$hub/Settings" hub/
cp "$demo/Vellmark.wad" demo/
cp "$demo/Vellmark.wad" closing/

# Room 39 is the hub.
hold hub option -size=1024x600 "-after=Loaded Room 39" --
(cd hub && expect_log "is inside the host window")

hold demo offer -- -resolution=480p
cd demo
expect_log "cannot be used: it is the screen's root window, not a program's; it keeps its own window"
expect_log "cannot be used: the display has no such window to hold the game's; it keeps its own window"
expect_log "Further host windows the game cannot use are not told"
refused=$(grep -c "^.*The host window [0-9]* cannot be used" debug.log || true)
if [ "$refused" -ne 8 ]; then
  echo "the flood of refused offers left $refused lines, not 8" >&2
  exit 1
fi
expect_log "is inside the host window"
cd ..

# At once, while the game still makes its context for the host's window, then once it draws there.
for after in 0 1500; do
  hold closing closing -close=$after -- -resolution=480p
  if ! flock -n closing true; then
    echo "the game's folder is still locked after it ended" >&2
    exit 1
  fi
done
