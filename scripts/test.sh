#!/usr/bin/env bash
# Installs what is missing, builds with sanitizers and runs every test.
source "$(dirname "$0")/setup.sh" test
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
export SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS="${SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS:-1}"
cd "$BUILD"
ctest --output-on-failure --no-tests=error -j"$JOBS" "$@"

# A whole run also starts the game as the play command does, for 600 frames of the demo.
if [ $# -eq 0 ]; then
  out="$BUILD/play_check.log"
  if ! bash "$ROOT/scripts/play.sh" -script="$ROOT/scripts/play_check.txt" >"$out" 2>&1 ||
     ! grep -q '^Loaded Room ' "$out"; then
    tail -n 40 "$out"
    echo "The play command failed; its whole output is in $out" >&2
    exit 1
  fi
  # The play build compiles without warnings (those of the files it compiled this time).
  if grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error): ' "$out" >&2; then
    echo "The play build printed compiler warnings; the whole output is in $out" >&2
    exit 1
  fi
  echo "The play command ran the demo for 600 frames and quit."
fi
