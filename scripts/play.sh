#!/usr/bin/env bash
# Installs what is missing, builds, makes the demo data and starts the game in it.
# With no display the game runs offscreen.
# The game and its demo data are all it builds; the tests are test.sh's.
source "$(dirname "$0")/setup.sh" play vellmark vellmark_demo_data
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
fi
cd "$BUILD/demo"
exec ../bin/vellmark "$@"
