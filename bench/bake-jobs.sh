#!/usr/bin/env bash
# bake --jobs N against --jobs 1, as a user runs it: the bake benchmark's scene
# of 1,000 driven targets x 10,000 frames into CSV on standard output (here
# /dev/null: what the bake's own work costs), into a CSV file and into a baked
# scene file (both synced before they are renamed into place: the disk's
# speed shows in them), N = 1, 2, 4, 8 and the cores this process may use. Each round
# runs every N once, so a drift of the machine moves all of them alike; the
# figures are medians of REPETITIONS rounds (default 3): wall time, the speedup
# over --jobs 1 beside its goal (0.7 x N), and the largest resident set of any
# one process of the bake (VmHWM: the bake's own or one worker's); then what
# all the bake's processes together hold at most, with --jobs 1 and N = the
# cores. First, each goal against its floor in the same run: on 1,000 targets
# x 5,000 frames into CSV on /dev/null, --jobs N (N = 8 and the cores)
# against the plain floor of a split, N single-process bakes of one N-th of
# the items each (contiguous, as --jobs shares equal items), run at once with
# nothing merged; the two alternate, one after the other, in FLOOR_ROUNDS
# rounds (default 7), and the ratio of their medians is the figure (goal: at
# most 1.25). The machine's load average is shown before and after, since
# other work on it takes cores from the bake.
#
#   bench/bake-jobs.sh [BUILD]      (default build/native)
#   HOST=OTHER/vestrow-host bench/bake-jobs.sh    another build's tool (one before a change)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${BUILD:-build/native}}
host=${HOST:-$build/vestrow-host}
repetitions=${REPETITIONS:-3}
for program in "$host" "$build/bake_bench_scene"; do
  [ -x "$program" ] || { echo "bake-jobs: no $program; build the native preset first" >&2; exit 1; }
done
cores=$(nproc)
jobs_list=$(printf '%s\n' 1 2 4 8 "$cores" | awk -v c="$cores" '$1 <= c' | sort -n -u | tr '\n' ' ')
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vestrow-bake-jobs.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
scene=$scratch/targets-1000.lws
"$build/bake_bench_scene" 1000 10000 "$scene"
floor_scene=$scratch/targets-1000-5000.lws
"$build/bake_bench_scene" 1000 5000 "$floor_scene"
floor_rounds=${FLOOR_ROUNDS:-7}

# run_once N OPTION OUTPUT: "SECONDS PEAK_KB" of one bake writing OPTION
# (--csv or --out) to OUTPUT ("-": standard output, here /dev/null).
run_once() {
  local jobs=$1 option=$2 output=$3
  if ! /usr/bin/time -f '%e %M' -o "$scratch/time" \
    "$host" bake "$scene" --jobs "$jobs" "$option" "$output" >/dev/null 2>"$scratch/stderr"; then
    echo "bake-jobs: failed: --jobs $jobs $option $output ($(grep -v '^warning' "$scratch/stderr" | head -c 300))" >&2
    exit 1
  fi
  rm -f "$scratch/out"
  tail -n 1 "$scratch/time"
}

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# measure OPTION OUTPUT LABEL: a line per N.
measure() {
  local option=$1 output=$2 label=$3 jobs r seconds peak
  declare -A times peaks
  for ((r = 0; r < repetitions; ++r)); do
    for jobs in $jobs_list; do
      read -r seconds peak < <(run_once "$jobs" "$option" "$output")
      times[$jobs]+="$seconds "
      peaks[$jobs]+="$peak "
    done
  done
  local alone
  alone=$(printf '%s\n' ${times[1]} | median)
  for jobs in $jobs_list; do
    seconds=$(printf '%s\n' ${times[$jobs]} | median)
    peak=$(printf '%s\n' ${peaks[$jobs]} | median)
    awk -v l="$label" -v n="$jobs" -v s="$seconds" -v a="$alone" -v k="$peak" 'BEGIN {
      printf "%-21s --jobs %-3d %7.2f s  %5.2fx (goal %5.2fx)  %7.1f MB\n", l, n, s, a / s, 0.7 * n, k / 1024 }'
  done
}

# total_peak N: the largest sum of the proportional set sizes (Pss: pages
# shared among processes, such as the program's own, counted once in all) of
# the bake and its workers, in MB, sampled every 0.1 s over one bake into
# both files.
total_peak() {
  local jobs=$1 most=0 sum p key value kids
  "$host" bake "$scene" --jobs "$jobs" --csv "$scratch/out.csv" --out "$scratch/out.lws" \
    >/dev/null 2>&1 &
  local bake=$!
  while kill -0 "$bake" 2>/dev/null; do
    sum=0
    kids=()
    read -r -a kids <"/proc/$bake/task/$bake/children" 2>/dev/null || true
    for p in "$bake" "${kids[@]}"; do
      while read -r key value _; do
        [ "$key" = Pss: ] && sum=$((sum + value))
      done 2>/dev/null <"/proc/$p/smaps_rollup" || true
    done
    ((sum > most)) && most=$sum
    sleep 0.1
  done
  wait "$bake"
  rm -f "$scratch"/out.*
  awk -v k="$most" 'BEGIN {printf "%.1f", k / 1024}'
}

# apart_once SCENE N: seconds for N plain bakes, started together, each of a
# contiguous share of the items, into /dev/null: what the split costs with
# nothing merged, the floor of --jobs N on this machine at this time.
apart_once() {
  local scene=$1 n=$2 share k first last names start
  share=$(((1000 + n - 1) / n))
  start=$(date +%s.%N)
  for ((k = 0; k < n; ++k)); do
    first=$((k * share + 1))
    last=$(((k + 1) * share))
    ((last > 1000)) && last=1000
    ((first > last)) && break
    names=$(seq "$first" "$last" | sed 's/^/Driven /' | paste -sd, -)
    "$host" bake "$scene" --jobs 1 --items "$names" --csv - >/dev/null 2>&1 &
  done
  wait
  awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN {printf "%.2f", b - a}'
}

# jobs_once SCENE N: seconds of one bake --jobs N into CSV on /dev/null.
jobs_once() {
  /usr/bin/time -f %e -o "$scratch/time" "$host" bake "$1" --jobs "$2" --csv - >/dev/null 2>&1
  tail -n 1 "$scratch/time"
}

# against_floor N: --jobs N and its floor, alternating which goes first.
against_floor() {
  local n=$1 r floors=() bakes=()
  for ((r = 0; r < floor_rounds; ++r)); do
    if ((r % 2 == 0)); then
      floors+=("$(apart_once "$floor_scene" "$n")")
      bakes+=("$(jobs_once "$floor_scene" "$n")")
    else
      bakes+=("$(jobs_once "$floor_scene" "$n")")
      floors+=("$(apart_once "$floor_scene" "$n")")
    fi
  done
  awk -v n="$n" -v f="$(printf '%s\n' "${floors[@]}" | median)" \
    -v b="$(printf '%s\n' "${bakes[@]}" | median)" -v r="$floor_rounds" 'BEGIN {
    printf "--jobs %-3d %5.2f s, its floor (%d plain bakes of a share each, at once) %5.2f s: %4.2fx the floor (goal at most 1.25), medians of %d\n", n, b, n, f, b / f, r }'
}

echo "bake --jobs N, 1,000 driven targets x 10,000 frames, medians of $repetitions rounds;"
echo "the largest resident set of one process; $cores cores"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "1,000 driven targets x 5,000 frames, CSV on /dev/null, each against its floor:"
for n in $(printf '%s\n' 8 "$cores" | awk -v c="$cores" '$1 <= c' | sort -n -u); do
  against_floor "$n"
done
measure --csv - "CSV, standard output"
measure --csv "$scratch/out" "CSV file"
measure --out "$scratch/out" "baked scene file"
echo "all the bake's processes together, into both files: --jobs 1 $(total_peak 1) MB," \
  "--jobs $cores $(total_peak "$cores") MB at most"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
