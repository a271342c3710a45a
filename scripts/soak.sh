#!/usr/bin/env bash
# Soaks the game in the play build, as play.sh builds it, at low priority: seeded random keys and
# mouse in each room of data/game/scenario/soak/missions.txt, entered by its road, the frames shared
# among the rooms; each room's runs are checked as the CTest soak checks them (exit code, error
# stream, debug.log, the game's heap). Options: --frames=N (all rooms together, 30000 unless given), --seed=N (1).
# The runs' folders stay in build/play/soak/<room>.
frames=30000 seed=1
for option in "$@"; do
  case "$option" in
    --frames=*) frames="${option#--frames=}" ;;
    --seed=*) seed="${option#--seed=}" ;;
    *) echo "usage: soak.sh [--frames=N] [--seed=N]" >&2; exit 2 ;;
  esac
done
source "$(dirname "$0")/setup.sh" play vellmark vellmark-random-input vellmark_game_data
table="$ROOT/data/game/scenario/soak/missions.txt"
rooms=$(grep -c '^[0-9]' "$table")
grep '^[0-9]' "$table" | while read -r room road cut start; do
  arguments=(-DPROGRAM="$BUILD/bin/vellmark" -DGENERATOR="$BUILD/bin/vellmark-random-input" -DDATA="$BUILD/game"
             -DROOM="$room" -DFRAMES=$((frames / rooms)) -DSEED=$((seed + room)) -DWORK_DIR="$BUILD/soak/$room"
             -DPROGRAM_PREFIX=nice)
  [ "$road" != - ] && arguments+=(-DPREFIX="$(dirname "$table")/$road" -DCUT="$cut")
  [ -n "$start" ] && arguments+=(-DSTART="$(dirname "$table")/$start")
  echo "soak: room $room, $((frames / rooms)) frames"
  nice cmake "${arguments[@]}" -P "$ROOT/tests/game/check_soak.cmake"
done
