// Between frames the export is as close to the host as linear interpolation
// of a smooth curve allows: where the host's motion jumps (an event's start
// or end, stepped keys, a repeat's wrap, a reset) the file keeps the value
// just before the jump and the value at it, so no item ramps across the frame
// before a jump, nor a key cut the corner of a bend. Every item's world
// position halfway between every two frames, as a reader plays the file,
// within 0.01 units of the host's, and of what interpolating a smooth curve
// cannot help: its bend over the frames on either side (an eighth of the
// second difference, twice over), which a jump between the two frames does
// not touch. On the example and the stepped scene, 0.01 alone.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { execFileSync } from 'node:child_process';
import { Logger, NodeIO } from '@gltf-transform/core';
import { channelsByItem, poseAt } from './gltf_sampling.mjs';
import { exportScenes, runHost, sceneCopy, scratchDir, worldReferenceProgram } from './support.mjs';

const kHalfway = 0.01;
const strict = ['arm-follow.lws', 'move_xz_stepped.lws'];

// How far a smooth curve through the frames bends about frame k: an eighth of
// its second difference there; 0 where the frames on either side are missing.
function bendAt(points, k) {
  if (k < 1 || k + 1 >= points.length) return 0;
  return Math.hypot(...[0, 1, 2].map((c) => points[k - 1][c] - 2 * points[k][c] + points[k + 1][c])) / 8;
}

for (const scene of exportScenes()) {
  test(`halfway between frames the glTF of ${path.basename(scene)} is where the host is`, async (t) => {
    const dir = scratchDir(t);
    const name = sceneCopy(scene, dir);
    runHost(['export', name, '--gltf', 'out.glb'], dir);
    execFileSync(worldReferenceProgram(), [path.join(dir, name), path.join(dir, 'reference.json'), '--halves']);
    const reference = JSON.parse(fs.readFileSync(path.join(dir, 'reference.json'), 'utf8'));
    const document = await new NodeIO().setLogger(new Logger(Logger.Verbosity.ERROR)).read(path.join(dir, 'out.glb'));
    const root = document.getRoot();
    const nodes = new Map();
    for (const node of root.listNodes()) if (node.getExtras().itemId) nodes.set(node.getExtras().itemId, node);
    const channels = channelsByItem(root);
    const { frames, framesPerSecond } = reference;
    let worst = { margin: -Infinity };
    let farthest = 0;
    for (let k = 0; k + 1 < frames.length; k++) {
      const frame = (frames[k] + frames[k + 1]) / 2;
      poseAt(nodes, channels, (frame - frames[0]) / framesPerSecond);
      for (const item of reference.items) {
        const m = nodes.get(item.id).getWorldMatrix();
        const [x, y, z] = item.halfway[k];
        const allowed = strict.includes(path.basename(scene))
          ? kHalfway
          : kHalfway + 2 * Math.max(bendAt(item.position, k - 1), bendAt(item.position, k + 2));
        const off = Math.hypot(m[12] + x, m[13] - y, m[14] - z);
        farthest = Math.max(farthest, off);
        if (off - allowed > worst.margin) worst = { margin: off - allowed, off, allowed, frame, id: item.id };
      }
    }
    if (worst.id === undefined) return;
    const where = `item ${worst.id} at frame ${worst.frame}: ${worst.off.toExponential(2)} off the host, ${worst.allowed.toExponential(2)} allowed`;
    assert.ok(worst.margin <= 0, where);
    t.diagnostic(`farthest ${farthest.toExponential(2)}; nearest the bound: ${where}`);
  });
}
