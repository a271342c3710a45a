#!/usr/bin/env bash
# Installs what is missing, builds with sanitizers and runs every test.
source "$(dirname "$0")/setup.sh" test
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
export SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS="${SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS:-1}"
cd "$BUILD"
ctest --output-on-failure --no-tests=error -j"$JOBS" "$@"
