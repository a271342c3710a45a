# Sourced by the whole-program checks that stop a running demo from outside.
# start_xvfb [WxH]: starts an X server (Xvfb) in the current folder on a display it picks, its
# screen WxH (1024x768 by default), kills it (and the run in pid, once set) when the script exits,
# and exports DISPLAY; fails when it does not start.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp 3>display.txt 2>xvfb.txt &
  server=$!
  trap 'kill -KILL "$server" ${pid:+"$pid"} 2>/dev/null || true' EXIT
  for _ in $(seq 1 100); do
    [ -s display.txt ] && break
    sleep 0.1
  done
  [ -s display.txt ] || { cat xvfb.txt; echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n 1 display.txt)"
}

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
