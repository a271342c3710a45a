#!/usr/bin/env bash
# Runs the test command (scripts/test.sh, with its options) and prints the wall time of each phase:
# configure, the data tools, the data sets, the rest of the build, each CTest label (the play build
# and its demo are the label "play"; the tests that carry none, if any, apart); and the load average at the start and the end, and the slowest tests CTest has timed.
#   --fresh    first removes the build folder (build/test, or that of --tsan / --release), as a fresh
#              clone has none; the compiler cache stays
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
flavour=test fresh=0 options=()
for argument in "$@"; do
  case "$argument" in
    --fresh) fresh=1 ;;
    --tsan) flavour=tsan options+=("$argument") ;;
    --release) flavour=release options+=("$argument") ;;
    *) echo "usage: ci_time.sh [--fresh] [--tsan | --release]" >&2; exit 2 ;;
  esac
done
[ $fresh -eq 0 ] || rm -rf "$ROOT/build/$flavour"
phases="$(mktemp)"
trap 'rm -f "$phases"' EXIT
load_start="$(cut -d' ' -f1-3 /proc/loadavg)"
start=$(date +%s)
VELLMARK_PHASES="$phases" bash "$ROOT/scripts/test.sh" "${options[@]}"
status=$?
echo
echo "Phases on $(nproc) processors (load average $load_start at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end):"
cat "$phases"
printf '%-20s %8d s%s\n' "whole run" $(($(date +%s) - start)) "$([ $status -eq 0 ] || echo "  (exit $status)")"
costs="$ROOT/build/$flavour/Testing/Temporary/CTestCostData.txt"
if [ -f "$costs" ]; then
  echo "Slowest tests (seconds, mean of the runs CTest has timed):"
  sed '/^---/,$d' "$costs" | sort -k3 -g -r | head -n 15 | awk '{ printf "%8.1f  %s\n", $3, $1 }'
fi
exit $status
