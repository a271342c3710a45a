#!/usr/bin/env bash
# Records the kept runs of the road from "New game" to the credits again, in the test build, in the
# road's order: the introduction's run first, then each mission run from the hub save the one before
# it left. A run's leaves.txt names the hub save its recording's progress file goes over; the next
# run is the one of tests/CMakeLists.txt's mission list that starts from that save, and the other
# runs starting from it (off the road) are recorded beside it. The runs' folders stay in
# build/test/road/<run>; afterwards `git status data/game/scenario` shows what changed.
source "$(dirname "$0")/setup.sh" test vellmark vellmark_game_data
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
saves="$ROOT/data/game/scenario/missions"
work="$BUILD/road"
rm -rf "$work"
mkdir -p "$work"
# "<run> <hub>" for each mission run of the test list, as its loop names the hub save.
runs=$(sed -n '/^foreach(run mission1_quiet/,/)$/p' "$ROOT/tests/CMakeLists.txt" | tr -d '()' |
       sed 's/foreach//; s/ run / /' | tr -s ' \n' '\n' | grep -v '^$' | while read -r entry; do
  if [[ "$entry" == *@* ]]; then echo "${entry%@*} ${entry#*@}"
  elif [[ "$entry" =~ ^mission([0-9]+)_ ]]; then
    before=$((BASH_REMATCH[1] - 1))
    if [ $before = 0 ]; then echo "$entry hub_new_game"; else echo "$entry hub_after_mission$before"; fi
  fi
done)

record() { # record <run> <hub>: the run's recorded.log goes over the kept one
  cmake -DPROGRAM="$BUILD/bin/vellmark" -DGAME_DATA="$BUILD/game" -DRUN="$saves/$1" -DHUB="$saves/$2" \
        -DRUN_TIMEOUT=1800 -DWORK_DIR="$work/$1" -DRECORD_TO="$work/$1/recorded" \
        -P "$ROOT/tests/game/game_data/check_mission_replay.cmake" > "$work/$1.out" 2>&1 &&
    cp "$work/$1/recorded/recorded.log" "$saves/$1/" && echo "road: $1 recorded from $2" ||
    { echo "road: $1 failed from $2 (see $work/$1.out)"; return 1; }
}

intro="$ROOT/tests/game/game_data/intro"
cmake -DPROGRAM="$BUILD/bin/vellmark" -DGAME_DATA="$BUILD/game" -DRUN="$intro" -DWORK_DIR="$work/intro" \
      -P "$ROOT/tests/game/game_data/check_game_run.cmake" > "$work/intro.out" 2>&1 ||
  { echo "road: the introduction failed (see $work/intro.out)"; exit 1; }
hub=$(grep -v '^#' "$intro/leaves.txt")
cp "$work/intro/Savegames/Progress.vmk" "$saves/$hub/Savegames/"
echo "road: the introduction left $hub"
# The runs that start from a new game's hub stand beside the introduction's, off the road.
for run in $(echo "$runs" | awk '$2 == "hub_new_game" { print $1 }'); do record "$run" hub_new_game & done
while [ -n "$hub" ]; do
  road="" next=""
  for run in $(echo "$runs" | awk -v hub="$hub" '$2 == hub { print $1 }'); do
    if [ -f "$saves/$run/leaves.txt" ]; then road="$run"; else record "$run" "$hub" & fi
  done
  if [ -n "$road" ]; then
    record "$road" "$hub" || exit 1
    next=$(grep -v '^#' "$saves/$road/leaves.txt")
    cp "$work/$road/Savegames/Progress.vmk" "$saves/$next/Savegames/"
  fi
  hub="$next"
done
wait
