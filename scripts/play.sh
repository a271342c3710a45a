#!/usr/bin/env bash
# Installs what is missing, builds, makes the demo data and starts the game in it.
# With no display the game runs offscreen.
source "$(dirname "$0")/setup.sh" play
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
fi
cd "$BUILD/demo"
exec ../bin/vellmark "$@"
