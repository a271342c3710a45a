#!/usr/bin/env bash
# The play build's two checks, as CTest runs them (tests/CMakeLists.txt, label "play"):
#   play_check.sh build  builds the play build's game, its corner sweep and demo data (build/play);
#                        it must compile without warnings (those of the files it compiled this
#                        time). The game's recorded runs replay with this build's vellmark, and the
#                        sweep's slice runs its vellmark-sweep: it is their fixture.
#   play_check.sh demo   starts the demo as the play command does, for 600 frames.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "${1:-}" in
  build)
    out="$(bash "$ROOT/scripts/setup.sh" play vellmark vellmark-sweep vellmark_demo_data 2>&1)" || {
      printf '%s\n' "$out" | tail -n 40
      echo "The play build failed" >&2
      exit 1
    }
    if printf '%s\n' "$out" | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error): ' >&2; then
      echo "The play build printed compiler warnings" >&2
      exit 1
    fi
    echo "The play build is up to date." ;;
  demo)
    # The build is play.build's, its phases timed there (scripts/ci_time.sh).
    out="$(VELLMARK_PHASES= bash "$ROOT/scripts/play.sh" --demo -script="$ROOT/scripts/play_check.txt" 2>&1)"
    status=$?
    if [ $status -ne 0 ] || ! printf '%s\n' "$out" | grep -q '^Loaded Room '; then
      printf '%s\n' "$out" | tail -n 40
      echo "The play command failed (exit $status)" >&2
      exit 1
    fi
    echo "The play command ran the demo for 600 frames and quit." ;;
  *)
    echo "usage: play_check.sh build | demo" >&2
    exit 2 ;;
esac
