# Sourced by the whole-program checks that stop a running demo from outside.
# start_demo_run <vellmark>: starts it in the current folder (480p, output in output.txt), sets pid,
# and returns once debug.log names its first room; fails when the run ends first or none comes
# within 300 s.
start_demo_run() {
  "$1" -resolution=480p -msaa=0 >output.txt 2>&1 &
  pid=$!
  for _ in $(seq 1 600); do
    grep -q '^Loaded Room ' debug.log 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || { cat output.txt; echo "the run ended before its first room" >&2; return 1; }
    sleep 0.5
  done
  kill -KILL "$pid"
  echo "no room within 300 s" >&2
  return 1
}

# wait_demo_end <tenths of a second>: whether the run ended within them.
wait_demo_end() {
  for _ in $(seq 1 "$1"); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$pid" 2>/dev/null
}
