// The export's meshes against Assimp's own import of the same scene: every
// triangle's corners of every loaded object, in order, in world space, to 1e-5, at each frame where
// Assimp's motion is exact: where it has a key for the item and all above it,
// and puts the item where the host does (Assimp's own curves between keys,
// and some of its keys, are not the host's). And the triangles wound to face
// the way their normals do once X is mirrored.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { execFileSync, spawnSync } from 'node:child_process';
import { Logger, NodeIO } from '@gltf-transform/core';
import { channelsByItem, poseAt } from './gltf_sampling.mjs';
import { contentOf, exportScenes, hostProgram, runHost, sceneCopy, scratchDir, sourceDir, worldReferenceProgram } from './support.mjs';

const kWorld = 1e-5;
const meshReferenceProgram = () => {
  const program = process.env.VESTROW_MESH_REFERENCE;
  if (!program) throw new Error('VESTROW_MESH_REFERENCE is not set: run the web tests through ctest');
  return program;
};

const meshScenes = () => exportScenes().filter((scene) => /LoadObject/.test(fs.readFileSync(scene, 'latin1')));

function sameWorld(a, b) {
  const numbers = (w) => [...w.linear.flat(), ...w.translation];
  const [x, y] = [numbers(a), numbers(b)];
  return x.every((v, i) => Math.abs(v - y[i]) <= kWorld);
}

// A world transform's inverse applied to world points: the points in the
// item's own frame.
function inItemFrame(world, points) {
  const [r, t] = [world.linear, world.translation];
  const out = [];
  for (let i = 0; i < points.length; i += 3) {
    const d = [points[i] - t[0], points[i + 1] - t[1], points[i + 2] - t[2]];
    // The linear part is a rotation times a scale: solve r x = d.
    out.push(...solve3(r, d));
  }
  return out;
}

function solve3(m, d) {
  const det = (a) =>
    a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
    a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
    a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  const whole = det(m);
  return [0, 1, 2].map((c) => det(m.map((row, r) => row.map((v, k) => (k === c ? d[r] : v)))) / whole);
}

// The corners in the item's own frame, back in the host's axes.
const ownVertices = (meshNode) => corners(meshNode, (x, y, z) => [-x, y, z]);

function transformed(m, x, y, z) {
  return [m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13], m[2] * x + m[6] * y + m[10] * z + m[14]];
}

// Every triangle's corners of the mesh node, in the order of its primitives
// and triangles, through `place` (glTF's frame in, the host's out).
function corners(meshNode, place) {
  const out = [];
  for (const primitive of meshNode.getMesh().listPrimitives()) {
    const p = primitive.getAttribute('POSITION').getArray();
    for (const i of primitive.getIndices().getArray()) out.push(...place(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
  }
  return out;
}

// The corners in world space, back in the host's frame (X mirrored).
function worldVertices(meshNode) {
  const m = meshNode.getWorldMatrix();
  return corners(meshNode, (x, y, z) => {
    const [wx, wy, wz] = transformed(m, x, y, z);
    return [-wx, wy, wz];
  });
}

// Of the triangles with normals, the share whose winding (counter-clockwise
// in glTF) faces along their vertices' normals.
function facingShare(root) {
  let along = 0;
  let all = 0;
  for (const mesh of root.listMeshes()) {
    for (const primitive of mesh.listPrimitives()) {
      const p = primitive.getAttribute('POSITION').getArray();
      const n = primitive.getAttribute('NORMAL')?.getArray();
      if (!n) continue;
      const index = primitive.getIndices().getArray();
      for (let t = 0; t < index.length; t += 3) {
        const [a, b, c] = [index[t], index[t + 1], index[t + 2]];
        const u = [0, 1, 2].map((k) => p[b * 3 + k] - p[a * 3 + k]);
        const v = [0, 1, 2].map((k) => p[c * 3 + k] - p[a * 3 + k]);
        const cross = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
        const normal = [0, 1, 2].map((k) => n[a * 3 + k] + n[b * 3 + k] + n[c * 3 + k]);
        const dot = cross[0] * normal[0] + cross[1] * normal[1] + cross[2] * normal[2];
        if (dot === 0) continue;
        all++;
        if (dot > 0) along++;
      }
    }
  }
  return along / all;
}

for (const scene of meshScenes()) {
  test(`the meshes of ${path.basename(scene)} stand where Assimp puts them`, async (t) => {
    const dir = scratchDir(t);
    const name = sceneCopy(scene, dir);
    runHost(['export', name, '--gltf', 'out.glb', ...contentOf(scene)], dir);
    execFileSync(meshReferenceProgram(), [scene, path.join(dir, 'reference.json')]);
    const reference = JSON.parse(fs.readFileSync(path.join(dir, 'reference.json'), 'utf8'));
    execFileSync(worldReferenceProgram(), [scene, path.join(dir, 'host.json')]);
    const host = JSON.parse(fs.readFileSync(path.join(dir, 'host.json'), 'utf8'));
    const hostWorld = (id, frame) => {
      const k = host.frames.indexOf(frame);
      const item = host.items.find((i) => i.id === id);
      return k < 0 || !item ? null : item.world[k];
    };
    const document = await new NodeIO().setLogger(new Logger(Logger.Verbosity.ERROR)).read(path.join(dir, 'out.glb'));
    const root = document.getRoot();
    const extras = root.listScenes()[0].getExtras();
    const nodes = new Map();
    const meshNodes = new Map();
    for (const node of root.listNodes()) {
      const { itemId, meshOf } = node.getExtras();
      if (itemId) nodes.set(itemId, node);
      if (meshOf) meshNodes.set(meshOf, node);
    }
    assert.deepEqual([...meshNodes.keys()].sort(), Object.keys(reference).sort(), 'a mesh for every object Assimp reads');
    const channels = channelsByItem(root);
    // In the item's own frame, whatever Assimp makes of the motion.
    let worstOwn = 0;
    for (const [id, [{ world, vertices }]] of Object.entries(reference)) {
      const own = inItemFrame(world, vertices);
      const got = ownVertices(meshNodes.get(id));
      assert.equal(got.length, own.length, `${id}: as many corners as Assimp's`);
      for (let i = 0; i < got.length; i++) worstOwn = Math.max(worstOwn, Math.abs(got[i] - own[i]));
      assert.ok(worstOwn <= kWorld, `${id} in its own frame: a corner off by ${worstOwn}`);
    }
    let compared = 0;
    let worst = 0;
    for (const [id, frames] of Object.entries(reference)) {
      for (const { frame, keyed, world, vertices } of frames) {
        const at = hostWorld(id, frame);
        if (!keyed || !at || !sameWorld(world, at)) continue;
        poseAt(nodes, channels, Math.fround((frame - extras.firstFrame) / extras.framesPerSecond));
        const got = worldVertices(meshNodes.get(id));
        assert.equal(got.length, vertices.length, `${id}: as many corners as Assimp's`);
        for (let i = 0; i < got.length; i++) worst = Math.max(worst, Math.abs(got[i] - vertices[i]));
        assert.ok(worst <= kWorld, `${id} at frame ${frame}: a corner off by ${worst}`);
        compared++;
      }
    }
    // Assimp reads the oldest scene format's motion otherwise than the host.
    if (!scene.includes('oldformat_56')) assert.ok(compared > 0, 'some frame where Assimp is exact');
    const keyedFrames = Object.values(reference).reduce((n, frames) => n + frames.filter((f) => f.keyed).length, 0);
    const share = facingShare(root);
    assert.ok(share > 0.9, `${(share * 100).toFixed(1)}% of the triangles face along their normals`);
    t.diagnostic(`own frame: worst ${worstOwn.toExponential(2)}; world: ${compared} of ${keyedFrames} keyed item-frames where Assimp is exact, worst ${worst.toExponential(2)}; ${(share * 100).toFixed(1)}% of triangles face along their normals`);
  });
}

test('an object file missing is one warning naming it and where it was looked for; the motion stays', async (t) => {
  const dir = scratchDir(t);
  const name = sceneCopy(path.join(sourceDir, 'tests/data/scenes/move_x.lws'), dir);
  const run = spawnSync(hostProgram(), ['export', name, '--gltf', 'out.glb'], { cwd: dir, encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  const where = path.join(fs.realpathSync(dir), 'simple_cube.lwo');
  assert.equal(
    run.stderr,
    `warning: object file "simple_cube.lwo" layer 1 of "simple_cube" is not found: looked for ${where}; ` +
      'the item keeps its motion without a mesh\n',
  );
  assert.match(run.stdout, /0 meshes\), 1 animated channel/);
  // Unreadable: a file that is no object file.
  fs.writeFileSync(path.join(dir, 'simple_cube.lwo'), 'not an object');
  const unreadable = spawnSync(hostProgram(), ['export', name, '--gltf', 'out.glb'], { cwd: dir, encoding: 'utf8' });
  assert.equal(unreadable.status, 0, unreadable.stderr);
  assert.match(unreadable.stderr, /^warning: object file "simple_cube.lwo" layer 1 of "simple_cube" is unreadable \(.+\): looked for .*simple_cube.lwo; the item keeps its motion without a mesh\n$/);
});
