#!/usr/bin/env bash
# Installs what is missing, builds, makes the game's data set and starts the game in it
# (build/play/game, where the game also writes its saves, settings and debug.log); with --demo
# first, the demo data set instead (build/play/demo). With no display the game runs offscreen;
# with no sound device it runs silent. The game and its data are all it builds; the tests are
# test.sh's.
# File names given to -script=, -input= and -log= are taken from the folder the command was
# typed in, as any command's are; the game itself runs in the data set's folder.
CALLER_DIR="$PWD"
data_set=game
if [ "${1:-}" = --demo ]; then
  data_set=demo
  shift
fi
source "$(dirname "$0")/setup.sh" play vellmark "vellmark_${data_set}_data"
arguments=()
for argument in "$@"; do
  case "$argument" in
    -script=[!/]* | -input=[!/]* | -log=[!/]*)
      arguments+=("${argument%%=*}=$CALLER_DIR/${argument#*=}") ;;
    *)
      arguments+=("$argument") ;;
  esac
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
  echo "No display: the game runs offscreen, with nothing to see; Ctrl-C stops it."
fi
# OpenAL does not fall back when its chosen backend has no device: pick the silent one.
if [ -z "${ALSOFT_DRIVERS:-}" ] && ! ls /dev/snd/pcm* >/dev/null 2>&1 && [ -z "${PULSE_SERVER:-}" ] &&
   [ ! -S "${XDG_RUNTIME_DIR:-/nonexistent}/pulse/native" ]; then
  export ALSOFT_DRIVERS=null
fi
cd "$BUILD/$data_set"
exec ../bin/vellmark "${arguments[@]}"
