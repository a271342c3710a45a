#!/usr/bin/env bash
# Builds what the benchmark runs (vellmark-bench, vellmark, the demo and the game's data) in the play build as
# play.sh does, and runs it; arguments go to vellmark-bench (for example --frames=120, or --keep
# to keep its scratch folder). Figures count from this build only.
source "$(dirname "$0")/setup.sh" play vellmark-bench vellmark_demo_data vellmark_game_data
exec "$BUILD/bin/vellmark-bench" --demo="$BUILD/demo" --game="$BUILD/game" \
  --missions="$ROOT/data/game/scenario/soak/missions.txt" "$@"
