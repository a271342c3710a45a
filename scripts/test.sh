#!/usr/bin/env bash
# Installs what is missing, builds with sanitizers and runs every test.
# Options come first, one line each in the table below; what follows them goes to CTest.
#   --tsan     only the shell's start-up tests, built with ThreadSanitizer in build/tsan; races
#              inside Mesa are suppressed by scripts/tsan_mesa.supp
#   --release  every test in the release build (-O2, asserts compiled out, no sanitizers) in
#              build/release; tests that need asserts skip there
flavour=test targets=() selection=()
while [ $# -gt 0 ]; do
  case "$1" in
    --tsan) flavour=tsan targets=(test_app) selection=(-R '^ApplicationTest\.(TheSplash|WaitingForLoading|AQuitBefore|AMissingTable)') ;;
    --release) flavour=release ;;
    *) break ;;
  esac
  shift
done
source "$(dirname "$0")/setup.sh" "$flavour" "${targets[@]}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
export SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS="${SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS:-1}"
# CTest already runs a test per processor: llvmpipe's own rasterizer threads (one per processor
# again) only contend with them, and draw the same pixels in the thread that asks.
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-suppressions=$ROOT/scripts/tsan_mesa.supp second_deadlock_stack=1}"
cd "$BUILD"
run_tests() {
  ctest --output-on-failure --no-tests=error -j"$JOBS" "${selection[@]}" "$@"
}

status=0
if [ -n "${VELLMARK_PHASES:-}" ] && [ $# -eq 0 ]; then
  # Timed: each label's tests apart, then the test programs' cases, which carry none.
  for label in $(ctest --print-labels "${selection[@]}" | sed -n 's/^  //p'); do
    phase "ctest: $label" run_tests -L "^$label\$" || status=1
  done
  # Every test carries a label today; CTest counts "no test" as a failure.
  if ctest -N -LE . "${selection[@]}" | grep -q '^Total Tests: [1-9]'; then
    phase "ctest: unlabelled" run_tests -LE . || status=1
  fi
else
  run_tests "$@" || status=$?
fi

exit $status
