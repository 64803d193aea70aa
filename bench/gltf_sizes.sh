#!/usr/bin/env bash
# The size of `vestrow-host export` against Assimp's own export of the same
# scenes (assimp export, from Debian's assimp-utils), as .glb: the third-party
# scenes with their objects, and the example. Assimp writes its animation
# from the scene's keys alone (no module), so its file holds less motion.
#   bench/gltf_sizes.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/native}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '%-34s %12s %12s %8s\n' scene ours assimp ratio
for scene in "tests/data/scenes/QuickDraw v.2.2.lws" tests/data/scenes/move_*.lws examples/arm-follow.lws tests/data/export/rig.lws; do
  name=$(basename "$scene" .lws)
  "$build/vestrow-host" export "$scene" --gltf "$out/ours.glb" >/dev/null 2>&1
  if assimp export "$scene" "$out/assimp.glb" -fglb2 >/dev/null 2>&1; then
    theirs=$(stat -c %s "$out/assimp.glb")
  else
    theirs=0
  fi
  ours=$(stat -c %s "$out/ours.glb")
  if [ "$theirs" -gt 0 ]; then
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')
  else
    ratio="(fails)"
  fi
  printf '%-34s %12s %12s %8s\n' "$name" "$ours" "$theirs" "$ratio"
done
