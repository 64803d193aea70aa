#!/usr/bin/env bash
# Whole runs of vestrow-host, as a user starts them: peak memory (the largest
# resident set, VmHWM) and wall time, medians of REPETITIONS runs (default 3).
#   - bake of one driven item (the example's follower) over 10^4 and 10^7
#     frames, with --csv and --out (at 10^7 the scene, 4 GB of text, goes to
#     /dev/null, written in place; the CSV to a file)
#   - bake of the bake benchmark's scene, 1,000 driven targets x 10,000 frames,
#     into CSV, into the scene and into both, as files
# Every bake runs in one process on one thread (--jobs 1), as these figures
# were first measured; bench/bake-jobs.sh measures worker processes.
#   - plot of the follower over 10^4 and 10^7 frames, and over 0:2147483647,
#     stopped after PLOT_SECONDS (default 20): its memory so far
# Memory must not grow with the frame count. Files go to a scratch folder
# under TMPDIR, removed after each run.
#
#   bench/whole-runs.sh [BUILD]      (default build/native)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${BUILD:-build/native}}
host=$build/vestrow-host
repetitions=${REPETITIONS:-3}
plot_seconds=${PLOT_SECONDS:-20}
example=examples/arm-follow.lws
for program in "$host" "$build/bake_bench_scene"; do
  [ -x "$program" ] || { echo "whole-runs: no $program; build the native preset first" >&2; exit 1; }
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vestrow-whole-runs.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
"$build/bake_bench_scene" 1000 10000 "$scratch/targets-1000.lws"

# Runs the command once under GNU time (stopped by SIGTERM after $1 seconds
# when that is above 0) and prints "PEAK_KB SECONDS".
run_once() {
  local stop=$1
  shift
  /usr/bin/time -f '%M %e' -o "$scratch/time" "$@" >/dev/null 2>"$scratch/stderr" &
  local timer=$!
  if [ "$stop" -gt 0 ]; then
    sleep "$stop"
    pkill -TERM -P "$timer" || true
  fi
  local status=0
  wait "$timer" || status=$?
  if [ "$stop" -eq 0 ] && [ "$status" -ne 0 ]; then
    echo "whole-runs: failed: $* ($(head -c 300 "$scratch/stderr"))" >&2
    exit 1
  fi
  tail -n 1 "$scratch/time"
}

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# measure LABEL STOP COMMAND...: the medians of peak memory and time.
measure() {
  local label=$1 stop=$2
  shift 2
  local peaks=() times=() peak seconds
  for ((r = 0; r < repetitions; ++r)); do
    read -r peak seconds < <(run_once "$stop" "$@")
    peaks+=("$peak")
    times+=("$seconds")
    rm -f "$scratch"/out.*
  done
  peak=$(printf '%s\n' "${peaks[@]}" | median)
  seconds=$(printf '%s\n' "${times[@]}" | median)
  awk -v l="$label" -v k="$peak" -v s="$seconds" 'BEGIN {printf "%-56s %8.1f MB %8.2f s\n", l, k / 1024, s}'
}

echo "Whole runs of vestrow-host, medians of $repetitions: peak memory (VmHWM), wall time"
measure "bake, 1 item x 10^4 frames, --csv --out" 0 \
  "$host" bake "$example" --jobs 1 --frames 0:9999 --csv "$scratch/out.csv" --out "$scratch/out.lws"
measure "bake, 1 item x 10^7 frames, --csv --out /dev/null" 0 \
  "$host" bake "$example" --jobs 1 --frames 0:9999999 --csv "$scratch/out.csv" --out /dev/null
targets=$scratch/targets-1000.lws
measure "bake, 1,000 items x 10^4 frames, --csv" 0 \
  "$host" bake "$targets" --jobs 1 --csv "$scratch/out.csv"
measure "bake, 1,000 items x 10^4 frames, --out" 0 \
  "$host" bake "$targets" --jobs 1 --out "$scratch/out.lws"
measure "bake, 1,000 items x 10^4 frames, --csv --out" 0 \
  "$host" bake "$targets" --jobs 1 --csv "$scratch/out.csv" --out "$scratch/out.lws"
if "$host" plot "$example" --item Follower --frames 0:1 --png "$scratch/out.png" >/dev/null 2>&1; then
  measure "plot, 1 item x 10^4 frames" 0 \
    "$host" plot "$example" --item Follower --frames 0:9999 --png "$scratch/out.png"
  measure "plot, 1 item x 10^7 frames" 0 \
    "$host" plot "$example" --item Follower --frames 0:9999999 --png "$scratch/out.png"
  repetitions=1 measure "plot, 0:2147483647, its first ${plot_seconds} s" "$plot_seconds" \
    "$host" plot "$example" --item Follower --frames 0:2147483647 --png "$scratch/out.png"
fi
