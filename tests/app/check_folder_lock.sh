#!/usr/bin/env bash
# check_folder_lock.sh <vellmark> <empty folder to use>
# A second game started in a folder where one already runs ends at once with one line and exit
# code 1, before its log moves the first one's aside: both would write the same saves. flock(1)
# holds the folder's lock here, as the first game does. Without it the same start goes on (and,
# with no data in the folder, stops at the missing archive). In a folder the player may write but
# not list, the lock cannot be taken at all: the start says so in one line and goes on (a second
# game there is not stopped). Root lists any folder, so that start runs without root's permission
# override; where it cannot be dropped the check ends skipped (77) after the others.
set -u
program="$1" work="$2"
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
echo "the first game's log" > debug.log
out=$(flock "$work" "$program" 2>&1)
code=$?
if [ $code -ne 1 ] || ! grep -q "^Another Vellmark is running in $work: one game at a time in a folder" <<<"$out"; then
  echo "a start in a locked folder: exit $code, expected 1 with its line; output:"
  echo "$out"
  exit 1
fi
if [ "$(cat debug.log)" != "the first game's log" ]; then
  echo "the first game's debug.log was moved aside"
  exit 1
fi
out=$("$program" 2>&1)
if ! grep -q "Vellmark.wad not found in $work" <<<"$out"; then
  echo "a start in the same folder unlocked did not go on to its archive; output:"
  echo "$out"
  exit 1
fi
unlistable="$work/unlistable"
mkdir "$unlistable" && chmod 0300 "$unlistable" || exit 1
drop=()
if ls "$unlistable" >/dev/null 2>&1; then
  drop=(setpriv --inh-caps=-all --bounding-set=-dac_override,-dac_read_search)
  if ! command -v setpriv >/dev/null || "${drop[@]}" ls "$unlistable" >/dev/null 2>&1; then
    echo "A second game in a folder one holds ended at once with its line."
    echo "skipped: the folder made unlistable is listed here (root's permission override cannot be dropped)"
    exit 77
  fi
fi
out=$(cd "$unlistable" && "${drop[@]}" "$program" 2>&1)
if ! grep -q "^The lock of $unlistable cannot be taken (.*): nothing stops a second Vellmark started there" <<<"$out" ||
   ! grep -q "Vellmark.wad not found in $unlistable" <<<"$out"; then
  echo "a start in a folder it may write but not list: no line for the lock it could not take, or no start; output:"
  echo "$out"
  exit 1
fi
echo "A second game in a folder one holds ended at once with its line; an unlistable folder's start said it runs unlocked."
