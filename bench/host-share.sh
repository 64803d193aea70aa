#!/usr/bin/env bash
# The host's share of a bake: whole vestrow-host bakes profiled with perf
# (call stacks by DWARF), each sample put down to whose code it was taken in,
# looking up its stack from where it was taken:
#   module  the module's own code, and the library calls it makes (strncmp,
#           atan2), up to the first frame of the module's
#   tool    the tool's own work around the bake: reading the scene, the
#           warnings printed before a bake, writing the CSV
#   host    the stand-in host answering the module and working out motion:
#           any other sample with a frame of hostsim code in its stack
#   other   the rest (the loader, the kernel's page faults, ...)
# The share shown is host / (host + module): of the time spent on the motion,
# how much the host's side takes. It is a figure, not a goal: in a steady
# bake the host works out, for every question about a source, the source's
# parent chain, which is what a host must do.
# Bakes: the 10,000-item bake's first frame (10,000 targets finding their
# sources by name in a rig of 100 objects x 100 bones: the module's name
# walk), and the bake benchmark's scene, 1,000 targets x 1,000 frames. Also
# the wall time of that first frame as a whole run, as bake runs it (its
# workers share the walk) and in one process (--jobs 1), one after the other,
# medians of REPETITIONS (default 5; goal under 2 s), and where the one
# process's time goes: reading the scene, loading the module and its
# instances, the warnings before the bake, the first frame, ending.
#
#   bench/host-share.sh [BUILD]      (default build/native)
#   HOST=OTHER/vestrow-host bench/host-share.sh    another build's tool (one before a change)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${BUILD:-build/native}}
host=${HOST:-$build/vestrow-host}
repetitions=${REPETITIONS:-5}
for program in "$host" "$build/bake_bench_scene"; do
  [ -x "$program" ] || { echo "host-share: no $program; build the native preset first" >&2; exit 1; }
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vestrow-host-share.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
"$build/bake_bench_scene" --rig 10000 100 "$scratch/rig.lws"
"$build/bake_bench_scene" 1000 1000 "$scratch/targets-1000.lws"

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
# first_frame [OPTION...]: seconds of one whole run of the first frame.
first_frame() {
  /usr/bin/time -f %e -o "$scratch/time" "$host" bake "$scratch/rig.lws" --frames 0:0 \
    --csv /dev/null "$@" >/dev/null 2>&1
  tail -n 1 "$scratch/time"
}
shared=() alone=()
for ((r = 0; r < repetitions; ++r)); do
  shared+=("$(first_frame)")
  alone+=("$(first_frame --jobs 1)")
done
printf 'the 10,000-item bake'"'"'s first frame, a whole run (read, warnings, frame 0): %.2f s as bake runs it, %.2f s in one process (--jobs 1), medians of %d (goal under 2 s)\n' \
  "$(printf '%s\n' "${shared[@]}" | median)" "$(printf '%s\n' "${alone[@]}" | median)" "$repetitions"

if ! command -v perf >/dev/null || ! perf record -q -o "$scratch/probe.data" true >/dev/null 2>&1; then
  echo "host-share: perf cannot record here (install linux-perf, or lower kernel.perf_event_paranoid)"
  exit 0
fi

# share LABEL FREQUENCY COMMAND...: the samples of one run, by whose they are.
share() {
  local label=$1 frequency=$2
  shift 2
  perf record -q --call-graph dwarf -F "$frequency" -o "$scratch/perf.data" "$@" >/dev/null 2>&1
  perf script -i "$scratch/perf.data" 2>/dev/null | awk -v label="$label" '
    BEGIN { RS = ""; FS = "\n" }
    {
      who = ""; host = 0
      for (i = 2; i <= NF; ++i) {
        if ($i ~ /vestrow\.p\)$/) { if (!host) who = "module"; break }
        sym = $i
        sub(/^[ \t]*[0-9a-f]+[ \t]+/, "", sym)
        sub(/ \(.*$/, "", sym)
        if (sym ~ /^tools::(CsvBakeWriter|CsvRows|BakeSpool|applyBake|blockWarnings|inspectScene|SceneSession::SceneSession)/ ||
            sym ~ /^hostsim::readScene/) { who = "tool"; break }
        if (sym ~ /hostsim::/) host = 1
      }
      if (who == "") who = host ? "host" : "other"
      n[who]++; total++
    }
    END {
      printf "%-44s %6d samples: host %4.1f%%, module %4.1f%%, tool %4.1f%%, other %4.1f%%; host / (host + module) %4.1f%%\n",
        label, total, 100 * n["host"] / total, 100 * n["module"] / total, 100 * n["tool"] / total,
        100 * n["other"] / total, 100 * n["host"] / (n["host"] + n["module"])
    }'
}

# phases: the samples of the first frame in one process by what the run was
# doing: the outermost step of the command found in each sample's stack.
phases() {
  perf record -q --call-graph dwarf -F 400 -o "$scratch/perf.data" \
    "$host" bake "$scratch/rig.lws" --frames 0:0 --csv /dev/null --jobs 1 >/dev/null 2>&1
  perf script -i "$scratch/perf.data" 2>/dev/null | awk '
    BEGIN { RS = ""; FS = "\n" }
    {
      what = "other (the loader, the command line, the kernel)"
      for (i = NF; i >= 2; --i) {
        sym = $i
        sub(/^[ \t]*[0-9a-f]+[ \t]+/, "", sym)
        sub(/ \(.*$/, "", sym)
        if (sym ~ /^hostsim::readSceneFile/) { what = "reading the scene"; break }
        if (sym ~ /^tools::SceneSession::start/) { what = "loading the module, creating and loading its instances"; break }
        if (sym ~ /^tools::blockWarnings/) { what = "the warnings before the bake"; break }
        if (sym ~ /^tools::BakeInWorkers::run/) { what = "the first frame (finding every source by name)"; break }
        if (sym ~ /^tools::SceneSession::~SceneSession/) { what = "ending: instances destroyed, the scene freed"; break }
      }
      n[what]++; total++
    }
    END { for (w in n) printf "  %5.1f%%  %s\n", 100 * n[w] / total, w }' | sort -rn
}

echo "Where the first frame in one process goes (perf samples of a --jobs 1 run):"
phases
echo "Samples of whole runs by whose code they were taken in (perf, call stacks by DWARF)"
share "the 10,000-item bake's first frame" 400 \
  "$host" bake "$scratch/rig.lws" --frames 0:0 --csv /dev/null --jobs 1
share "1,000 targets x 1,000 frames" 1000 \
  "$host" bake "$scratch/targets-1000.lws" --csv /dev/null
