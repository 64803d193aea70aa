#!/usr/bin/env bash
# Instructions per call of evaluate through the loaded vestrow.p and per pass of
# the floor beside it (evaluate_bench), counted by callgrind. Unlike times they
# come out the same on every run, whatever else the machine is doing, so they
# show what a change to evaluate saves even where the timing noise hides it.
#
#   bench/evaluate_instructions.sh [build/native]
set -euo pipefail
build=${1:-build/native}
command -v valgrind >/dev/null || { echo "evaluate_instructions: valgrind is not installed" >&2; exit 1; }
[ -x "$build/evaluate_bench" ] || { echo "evaluate_instructions: no $build/evaluate_bench" >&2; exit 1; }
profile=$(mktemp)
trap 'rm -f "$profile"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$profile" \
  "$build/evaluate_bench" --benchmark_min_time=0.2 >/dev/null 2>&1
# Evaluate: the benchmark's own loop plus evaluate, without its one-off setup
# (loading and activating the module, making the instance). Floor: everything,
# per pass, a pass making two getParam calls.
callgrind_annotate --inclusive=yes --tree=calling "$profile" 2>/dev/null | perl -ne '
  s/,//g;
  if (/^\s*$/) { $in = ""; next }
  if (/^\s*(\d+).*\*\s.*::Evaluate\(benchmark::State&\)/) { $in = "E"; $evaluateAll = $1; next }
  if (/^\s*(\d+).*\*\s.*::Floor\(benchmark::State&\)/) { $in = "F"; $floor = $1; next }
  if ($in eq "E" && /^\s*(\d+).*>\s.*:evaluate \((\d+)x\)/) { $calls = $2; next }
  if ($in eq "E" && /^\s*(\d+).*>\s/) { $evaluateAll -= $1; next }
  if ($in eq "F" && /^\s*\d+.*>\s.*answerGetParam.*\((\d+)x\)/) { $passes = $1 / 2 }
  END {
    die "evaluate_instructions: no counts in the profile\n" unless $calls && $passes;
    my ($e, $f) = ($evaluateAll / $calls, $floor / $passes);
    printf "Instructions per call (callgrind): Evaluate %.0f, Floor %.0f, ratio %.3f\n", $e, $f, $e / $f;
  }'
