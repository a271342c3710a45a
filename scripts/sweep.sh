#!/usr/bin/env bash
# The corner sweep of the game's set in the play build (vellmark-sweep): at every corner a Player can
# meet in every room that places one, a fan of moves under the watch; each breach reported with the
# case that replays it and a picture, and a line per room. The rooms run one process each, as many at
# once as --jobs says (the processors' count unless given). Options:
#   --rooms=N,N   only these rooms
#   --case=ID     one case alone, by the id a report gives (ROOM.CORNER.SPOT.MOVE)
#   --slice=N     N cases drawn from the whole set by --seed=N (the date's unless given), in one process
#   --jobs=N      processes at once
#   --verbose     a line per case
# Everything goes to build/play/sweep/ (report.txt, and per room its folder with the pictures in
# breaches/). Ends 1 when a case breached the watch.
rooms="" single="" slice="" seed="$(date +%Y%m%d)" jobs="" verbose=""
for option in "$@"; do
  case "$option" in
    --rooms=*) rooms="${option#--rooms=}" ;;
    --case=*) single="${option#--case=}" ;;
    --slice=*) slice="${option#--slice=}" ;;
    --seed=*) seed="${option#--seed=}" ;;
    --jobs=*) jobs="${option#--jobs=}" ;;
    --verbose) verbose="--verbose" ;;
    *) echo "usage: sweep.sh [--rooms=N,N] [--case=ID] [--slice=N [--seed=N]] [--jobs=N] [--verbose]" >&2; exit 2 ;;
  esac
done
source "$(dirname "$0")/setup.sh" play vellmark-sweep vellmark_game_data
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
# No case reads a pixel the game draws: Mesa's no-op driver takes the draws.
export GALLIUM_NOOP="${GALLIUM_NOOP:-1}"
program="$BUILD/bin/vellmark-sweep"
out="$BUILD/sweep"
mkdir -p "$out"
if [ -n "$single" ]; then
  exec "$program" --game="$BUILD/game" --work="$out/case" --case="$single" $verbose
fi
if [ -n "$slice" ]; then
  exec "$program" --game="$BUILD/game" --work="$out/slice" --slice="$slice" --seed="$seed" ${rooms:+--rooms="$rooms"} $verbose
fi
[ -n "$rooms" ] || rooms=$("$program" --game="$BUILD/game" --list | sed -n 's/^room \([0-9]*\):.*/\1/p' | tr '\n' ' ')
start=$(date +%s)
echo "$rooms" | tr ', ' '\n\n' | grep . | xargs -P "${jobs:-$(nproc)}" -I{} sh -c \
  "'$program' --game='$BUILD/game' --work='$out/{}' --rooms={} $verbose > '$out/{}.log' 2>&1; echo \"room {} done\""
{
  for room in $(echo "$rooms" | tr ',' ' '); do grep -A3 '^BREACH' "$out/$room.log" | grep -v '^--$' || true; done
  for room in $(echo "$rooms" | tr ',' ' '); do
    grep "^room $room:" "$out/$room.log" || echo "room $room: the sweep did not finish (see $out/$room.log)"
  done
  echo "sweep: $(($(date +%s) - start)) s"
} > "$out/report.txt"
cat "$out/report.txt"
! grep -q '^BREACH\|did not finish' "$out/report.txt"
