#!/usr/bin/env bash
# Whole-process peak memory of reading a scene, per command: each command of
# vestrow-host run on one generated scene of heavy motion (3,000 null objects,
# 9 channels of 40 keys each, and 10 driven targets to bake, plot and show),
# its largest resident set (VmHWM, from GNU time) as a multiple of the file's
# size, median of REPETITIONS runs (default 3). Beside them the floor: the
# same program run on the built-in example, whose scene is nothing (what the
# program, its libraries and the module take before any scene). The studio's
# are read once it has published its page's model, over an edit and over a
# Save (bench/studio_memory.mjs, each step's own peak). Goal: at most 3 times the
# file for every command. Commands keep the scene's keys, not its lines; those
# that write the scene back read its text again once they are done with the
# keys, and the studio, which keeps them, sets the text aside in a scratch
# file for Save.
#
#   bench/read-memory.sh [BUILD]      (default build/native)
#   HOST=OTHER/vestrow-host bench/read-memory.sh    another build's tool (one before a change)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${BUILD:-build/native}}
host=${HOST:-$build/vestrow-host}
repetitions=${REPETITIONS:-3}
for program in "$host" "$build/generate_scene"; do
  [ -x "$program" ] || { echo "read-memory: no $program; build the native preset first" >&2; exit 1; }
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vestrow-read-memory.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
scene=$scratch/heavy.lws
"$build/generate_scene" "$scene" 3000 0 10 1 1 0 999 9 40
size=$(stat -c %s "$scene")
example=examples/arm-follow.lws

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# report LABEL: the medians of `peaks` (KB) and `times` (s).
report() {
  awk -v l="$1" -v k="$(printf '%s\n' "${peaks[@]}" | median)" \
    -v s="$(printf '%s\n' "${times[@]}" | median)" -v f="$size" 'BEGIN {
      printf "%-34s %7.1f MB  %5.2fx the file  %6.2f s\n", l, k / 1024, k * 1024 / f, s }'
}

failed() {
  echo "read-memory: failed: $* ($(grep -v '^warning' "$scratch/stderr" | head -c 300))" >&2
  exit 1
}

# measure LABEL COMMAND...: the median peak and wall time of REPETITIONS runs.
measure() {
  local label=$1
  shift
  local peaks=() times=() r
  for ((r = 0; r < repetitions; ++r)); do
    /usr/bin/time -f '%M %e' -o "$scratch/time" "$@" >/dev/null 2>"$scratch/stderr" || failed "$@"
    read -r peak seconds < <(tail -n 1 "$scratch/time")
    peaks+=("$peak")
    times+=("$seconds")
    rm -f "$scratch"/out.*
  done
  report "$label"
}

# measure_studio ARGUMENTS...: the studio's peaks, each step's own, read
# from /proc by bench/studio_memory.mjs: once it has published its page's
# model, over an edit (a driven item's panel, Add Event, OK) and over a Save;
# the time each step took.
measure_studio() {
  local load=() edit=() save=() whole=() loaded=() edited=() saved=() r
  for ((r = 0; r < repetitions; ++r)); do
    read -r l e s w tl te ts < <(node bench/studio_memory.mjs "$host" "$@" 2>"$scratch/stderr") ||
      failed studio "$@"
    load+=("$l") edit+=("$e") save+=("$s") whole+=("$w")
    loaded+=("$tl") edited+=("$te") saved+=("$ts")
  done
  local peaks times
  peaks=("${load[@]}") && times=("${loaded[@]}") && report "studio, frames 0:9 (published)"
  peaks=("${edit[@]}") && times=("${edited[@]}") && report "studio: an edit (Add Event, OK)"
  peaks=("${save[@]}") && times=("${saved[@]}") && report "studio: Save"
  peaks=("${whole[@]}") && times=("${loaded[@]}") && report "studio: the run's peak"
}

echo "Peak memory of whole runs (VmHWM), medians of $repetitions, on a scene of $((size >> 20)) MB" \
  "(3,000 nulls x 9 channels x 40 keys, 10 driven targets)"
measure "floor: items of the example" "$host" items "$example"
measure "items" "$host" items "$scene"
measure "inspect" "$host" inspect "$scene"
measure "bake --csv, frames 0:99" "$host" bake "$scene" --jobs 1 --frames 0:99 --csv "$scratch/out.csv"
measure "bake --jobs 4 --csv, frames 0:99" "$host" bake "$scene" --jobs 4 --frames 0:99 --csv "$scratch/out.csv"
measure "bake --out, frames 0:99" "$host" bake "$scene" --jobs 1 --frames 0:99 --out "$scratch/out.lws"
printf 'ok\n' >"$scratch/ok.panel"
measure "panel --out (a script of OK)" "$host" panel "$scene" --item "Driven 1" \
  --script "$scratch/ok.panel" --out "$scratch/out.lws"
measure "export, frames 0:9" "$host" export "$scene" --frames 0:9 --gltf "$scratch/out.glb"
measure "view, frames 0:9" "$host" view "$scene" --frames 0:9 --html "$scratch/out.html"
if "$host" studio --help >/dev/null 2>&1 && command -v node >/dev/null; then
  measure_studio "$scene" --frames 0:9
fi
if "$host" plot "$example" --item Follower --frames 0:1 --png "$scratch/out.png" >/dev/null 2>&1; then
  measure "plot" "$host" plot "$scene" --item "Driven 1" --frames 0:99 --png "$scratch/out.png"
fi
