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

// The export's own objects (tests/data/export/make_objects.py writes them).
const exportData = path.join(sourceDir, 'tests/data/export');
const readGltf = (file) => new NodeIO().setLogger(new Logger(Logger.Verbosity.ERROR)).read(file);

// The glTF's JSON and its buffer: a .glb's two chunks, or a .gltf's data URI.
function gltfParts(file) {
  const bytes = fs.readFileSync(file);
  if (file.endsWith('.gltf')) {
    const json = JSON.parse(bytes.toString('utf8'));
    return { json, bin: Buffer.from(json.buffers[0].uri.split(',')[1], 'base64') };
  }
  const jsonLength = bytes.readUInt32LE(12);
  return { json: JSON.parse(bytes.subarray(20, 20 + jsonLength).toString('utf8')), bin: bytes.subarray(28 + jsonLength) };
}

// The distinct corners of the mesh node's primitives, back in the host's
// frame (X mirrored), sorted; -0 as 0.
function distinctCorners(meshNode) {
  const seen = new Map();
  const own = ownVertices(meshNode).map((v) => v + 0);
  for (let i = 0; i < own.length; i += 3) seen.set(own.slice(i, i + 3).join(' '), own.slice(i, i + 3));
  return [...seen.values()].sort((a, b) => a[0] - b[0] || a[1] - b[1] || a[2] - b[2]);
}

// textured_square.lwo: its corners in the host's frame and the UVs its map
// gives them, v up from the image's foot.
const squareCorners = [
  { at: [-0.5, 0, 0], uv: [0, 0] },
  { at: [-0.5, 1, 0], uv: [0, 1] },
  { at: [0.5, 1, 0], uv: [1, 1] },
  { at: [0.5, 0, 0], uv: [1, 0] },
];

test("a surface's image is in the buffer of .glb and .gltf, its material's base colour, laid on by the object's UVs", async (t) => {
  const dir = scratchDir(t);
  const scene = path.join(exportData, 'textured.lws');
  const name = sceneCopy(scene, dir);
  const png = fs.readFileSync(path.join(exportData, 'images/checker.png'));
  for (const out of ['out.glb', 'out.gltf']) {
    const run = spawnSync(hostProgram(), ['export', name, '--gltf', out, ...contentOf(scene)], { cwd: dir, encoding: 'utf8' });
    assert.equal(run.status, 0, run.stderr);
    assert.equal(run.stderr, '', `${out}: no warning`);
    const { json, bin } = gltfParts(path.join(dir, out));
    assert.equal(json.images.length, 1, out);
    const [image] = json.images;
    assert.equal(image.mimeType, 'image/png', out);
    assert.equal(image.uri, undefined, `${out}: the image is inside, not beside it`);
    const view = json.bufferViews[image.bufferView];
    const start = view.byteOffset ?? 0;
    assert.ok(bin.subarray(start, start + view.byteLength).equals(png), `${out}: the image file's bytes`);
    assert.deepEqual(json.textures, [{ source: 0 }], out);
    const [primitive] = json.meshes[0].primitives;
    assert.equal(json.materials[primitive.material].name, 'Checker', out);
    assert.equal(json.materials[primitive.material].pbrMetallicRoughness.baseColorTexture.index, 0, out);
    // glTF mirrors X, and its v runs down from the image's head.
    const [mesh] = (await readGltf(path.join(dir, out))).getRoot().listMeshes();
    const position = mesh.listPrimitives()[0].getAttribute('POSITION').getArray();
    const uv = mesh.listPrimitives()[0].getAttribute('TEXCOORD_0').getArray();
    assert.equal(position.length / 3, squareCorners.length, `${out}: a vertex a corner`);
    for (const { at, uv: [u, v] } of squareCorners) {
      const k = [...Array(position.length / 3).keys()].find((i) => [0, 1, 2].every((c) => position[3 * i + c] === (c === 0 ? -at[c] : at[c])));
      assert.notEqual(k, undefined, `${out}: a vertex at ${at}`);
      assert.deepEqual([uv[2 * k], uv[2 * k + 1]], [u, 1 - v], `${out}: the UV of the corner at ${at}`);
    }
  }
});

test("a surface's image not embedded is one warning naming it and why (where it was looked for); the surface keeps its colour", async (t) => {
  const cases = [
    { what: 'missing', why: (dir) => `not found: looked for ${dir}/images/checker.png and ${dir}/checker.png` },
    {
      what: 'a GIF',
      image: 'GIF89a',
      why: (dir) => `neither PNG nor JPEG, the images glTF holds: found at ${dir}/images/checker.png`,
    },
    {
      what: 'laid on by a planar projection',
      object: 'planar_square.lwo',
      image: fs.readFileSync(path.join(exportData, 'images/checker.png')),
      why: () => 'laid on by a projection, not a UV map: glTF lays images by UV maps alone',
    },
  ];
  for (const { what, object = 'textured_square.lwo', image, why } of cases) {
    const dir = fs.realpathSync(scratchDir(t));
    fs.copyFileSync(path.join(exportData, object), path.join(dir, object));
    // The object twice, its layer and the whole file, each read: the image is told of once.
    const scene = fs.readFileSync(path.join(exportData, 'textured.lws'), 'latin1').replaceAll('textured_square.lwo', object);
    fs.writeFileSync(path.join(dir, 'textured.lws'), `${scene}\nLoadObject ${object}\n`, 'latin1');
    if (image) {
      fs.mkdirSync(path.join(dir, 'images'));
      fs.writeFileSync(path.join(dir, 'images/checker.png'), image);
    }
    const run = spawnSync(hostProgram(), ['export', 'textured.lws', '--gltf', 'out.glb'], { cwd: dir, encoding: 'utf8' });
    assert.equal(run.status, 0, run.stderr);
    assert.equal(
      run.stderr,
      `warning: image "images/checker.png" of surface "Checker" in "${object}" is ${why(dir)}; the surface keeps its colour\n`,
      what,
    );
    const { json } = gltfParts(path.join(dir, 'out.glb'));
    assert.equal(json.meshes.length, 2, `${what}: the meshes stay`);
    assert.equal(json.images, undefined, what);
    for (const material of json.materials) assert.equal(material.pbrMetallicRoughness.baseColorTexture, undefined, what);
  }
});

// layers.lwo's first two layers, in the host's frame, sorted: layer 2's
// points stand where it has them, its pivot being the item's.
const layerCorners = {
  1: [
    [0, 0, 0],
    [0, 0, 1],
    [0, 1, 0],
    [1, 0, 0],
  ],
  2: [
    [2, 0, 0],
    [2, 0, 1],
    [2.5, 1.5, 0.5],
    [3, 0, 0],
    [3, 0, 1],
  ],
};

// The mesh nodes of a glTF, by the id of the item they hang from.
async function meshNodesOf(file) {
  const nodes = new Map();
  for (const node of (await readGltf(file)).getRoot().listNodes()) {
    if (node.getExtras().meshOf) nodes.set(node.getExtras().meshOf, node);
  }
  return nodes;
}

test('each LoadObjectLayer item holds its layer of the file, and a layer the file has not is a warning', async (t) => {
  const dir = fs.realpathSync(scratchDir(t));
  const scene = path.join(exportData, 'layers.lws');
  const text = fs.readFileSync(scene, 'latin1');
  const items = [
    { id: '10000000', line: 'LoadObjectLayer 2 10000000 layers.lwo', layer: 2 },
    { id: '10000001', line: 'LoadObjectLayer 1 10000001 layers.lwo', layer: 1 },
  ];
  const name = sceneCopy(scene, dir);
  runHost(['export', name, '--gltf', 'out.glb', ...contentOf(scene)], dir);
  const meshNodes = await meshNodesOf(path.join(dir, 'out.glb'));
  for (const { id, line, layer } of items) {
    assert.ok(text.includes(line), line);
    assert.deepEqual(distinctCorners(meshNodes.get(id)), layerCorners[layer], `${id}: the corners of layer ${layer}`);
  }
  // Layer 2 replaced by one the file has not: that item has no mesh, the other keeps its own.
  const missing = [
    { layer: '4', why: /unreadable \(.+\)/ },
    { layer: '0', why: /unreadable \(its layers count from 1\)/ },
    { layer: '-1', why: /unreadable \(its layers count from 1\)/ },
  ];
  for (const { layer, why } of missing) {
    fs.writeFileSync(path.join(dir, 'other.lws'), text.replace(items[0].line, `LoadObjectLayer ${layer} 10000000 layers.lwo`), 'latin1');
    const run = spawnSync(hostProgram(), ['export', 'other.lws', '--gltf', 'other.glb', ...contentOf(scene)], { cwd: dir, encoding: 'utf8' });
    assert.equal(run.status, 0, run.stderr);
    const lines = run.stderr.split('\n').filter(Boolean);
    assert.equal(lines.length, 1, `layer ${layer}: ${run.stderr}`);
    assert.ok(lines[0].startsWith(`warning: object file "layers.lwo" layer ${layer} of "layers" is `), lines[0]);
    assert.match(lines[0], why);
    assert.ok(lines[0].endsWith(`: looked for ${path.join(exportData, 'layers.lwo')}; the item keeps its motion without a mesh`), lines[0]);
    const others = await meshNodesOf(path.join(dir, 'other.glb'));
    assert.deepEqual([...others.keys()], ['10000001'], `layer ${layer}: the other item keeps its mesh`);
    assert.deepEqual(distinctCorners(others.get('10000001')), layerCorners[1], `layer ${layer}`);
  }
});
