#!/usr/bin/env bash
# check_stop_signal.sh <vellmark> <the build's demo data> <empty folder to use>
# A headless run without a script, stopped with SIGINT once its first room runs: it ends as a
# closed window does, with exit code 0 within 2 s and debug.log ending with the room's release.
set -euo pipefail
program="$1" demo="$2" work="$3"
rm -rf "$work" && mkdir -p "$work" && cp "$demo/Vellmark.wad" "$work/"
cd "$work"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
unset ASAN_OPTIONS
"$program" -resolution=480p -msaa=0 >output.txt 2>&1 &
pid=$!
for _ in $(seq 1 600); do
  grep -q '^Loaded Room ' debug.log 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || { cat output.txt; echo "the run ended before its first room" >&2; exit 1; }
  sleep 0.5
done
grep -q '^Loaded Room ' debug.log || { kill -KILL "$pid"; echo "no room within 300 s" >&2; exit 1; }
start=$(date +%s%N)
kill -INT "$pid"
code=0
wait "$pid" || code=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
if [ "$code" -ne 0 ] || [ "$elapsed" -gt 2000 ]; then
  tail -n 20 output.txt
  echo "exit code $code after $elapsed ms; expected 0 within 2000 ms" >&2
  exit 1
fi
last=$(tail -n 3 debug.log)
case "$last" in
  *"Stopping on signal 2"*"Releasing room "*) ;;
  *) echo "debug.log does not end with the stop and the room's release:" >&2; tail -n 5 debug.log >&2; exit 1 ;;
esac
echo "stopped in $elapsed ms"
