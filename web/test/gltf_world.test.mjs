// The export's one property that matters: at every sampled frame, each item's
// node, composed from the glTF file by an independent reader (glTF-Transform),
// stands where the stand-in host puts the item, under the mirror of X that
// takes the host's left-handed frame to glTF's.
//
// glTF stores samples as float32, so the check is made twice:
// - with the samples the export computed in doubles put in place of the file's
//   float32 ones (the file's own hierarchy, pivots, static values and camera
//   and light nodes kept): equal to the host's doubles to 1e-9, so the
//   conversion and the node layout are exact;
// - with the file's keys as a reader plays them at each frame's time: equal
//   within what float32 allows (a bound from 2^-24 per value, the item's depth
//   and the scene's size), and at every frame what the keys give, rounded to
//   float32, is the double rounded to nearest: the keys left out are those
//   interpolation gives back.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { execFileSync } from 'node:child_process';
import { Logger, NodeIO } from '@gltf-transform/core';
import { channelsByItem, sampleChannel, setters, widths } from './gltf_sampling.mjs';
import { exportScenes, runHost, sceneCopy, scratchDir, worldReferenceProgram } from './support.mjs';

const kExact = 1e-9;
const kFloat32 = 2 ** -24;

// The host-to-glTF conversion, written here again on its own: mirror X.
const mirror = [-1, 1, 1];
const mirrored = (v) => v.map((x, i) => mirror[i] * x);
function mirroredTransform(world) {
  const m = new Array(16).fill(0);
  for (let c = 0; c < 3; c++) {
    for (let r = 0; r < 3; r++) m[c * 4 + r] = mirror[r] * world.linear[r][c] * mirror[c];
  }
  for (let r = 0; r < 3; r++) m[12 + r] = mirror[r] * world.translation[r];
  m[15] = 1;
  return m;
}

// Equal lists of numbers, 0 and -0 alike.
const sameNumbers = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);

const column = (m, c) => [m[c * 4], m[c * 4 + 1], m[c * 4 + 2]];
const scaled = (v, s) => v.map((x) => x * s);

// Largest |a - b| / (1 + |b|) over two lists of numbers.
function relativeError(a, b) {
  let worst = 0;
  for (let i = 0; i < b.length; i++) worst = Math.max(worst, Math.abs(a[i] - b[i]) / (1 + Math.abs(b[i])));
  return worst;
}

const getters = { translation: 'getTranslation', rotation: 'getRotation', scale: 'getScale' };

async function exported(scene, dir, ending) {
  const name = sceneCopy(scene, dir);
  const out = `out.${ending}`;
  runHost(['export', name, '--gltf', out], dir);
  execFileSync(worldReferenceProgram(), [path.join(dir, name), path.join(dir, 'reference.json')]);
  const reference = JSON.parse(fs.readFileSync(path.join(dir, 'reference.json'), 'utf8'));
  // The lights extension is read from the JSON below; the reader may pass over it.
  const document = await new NodeIO().setLogger(new Logger(Logger.Verbosity.ERROR)).read(path.join(dir, out));
  return { reference, root: document.getRoot() };
}

function itemNodes(root) {
  const byId = new Map();
  for (const node of root.listNodes()) {
    const id = node.getExtras().itemId;
    if (id) byId.set(id, node);
  }
  return byId;
}

function depthOf(node) {
  let depth = 0;
  for (let at = node; at; at = at.getParentNode()) depth++;
  return depth;
}

function checkScene(reference, root) {
  const nodes = itemNodes(root);
  const items = reference.items;
  assert.equal(nodes.size, items.length, 'one node per item');
  assert.ok(root.listAnimations().length <= 1);
  const channels = channelsByItem(root);
  const frames = reference.frames;
  const timeOf = (k) => Math.fround((frames[k] - frames[0]) / reference.framesPerSecond);
  for (const [id, byPath] of channels) {
    assert.ok(id, 'channels drive item nodes');
    for (const { times, interpolation } of Object.values(byPath)) {
      assert.equal(interpolation, 'LINEAR');
      assert.equal(times[0], 0, 'time 0 is the first frame');
      assert.equal(times[times.length - 1], timeOf(frames.length - 1));
      for (let i = 1; i < times.length; i++) assert.ok(times[i] > times[i - 1], 'times increase');
    }
  }
  // What the keys give at frame k, as a reader plays them.
  const played = (floats, pathName, k) =>
    sampleChannel(floats.times, floats.values, widths[pathName], timeOf(k), pathName === 'rotation');

  // Every float32 sample is its double rounded; every channel left out never
  // changes; every node holds its first frame.
  for (const item of items) {
    const node = nodes.get(item.id);
    for (const [pathName, width] of Object.entries(widths)) {
      const doubles = item[pathName];
      assert.ok(sameNumbers(node[getters[pathName]](), doubles.slice(0, width)), `${item.id} ${pathName} at the first frame`);
      const floats = channels.get(item.id)?.[pathName];
      if (floats) {
        for (let k = 0; k < frames.length; k++) {
          const got = played(floats, pathName, k).map(Math.fround);
          const want = doubles.slice(k * width, (k + 1) * width).map(Math.fround);
          assert.ok(sameNumbers(got, want), `${item.id} ${pathName} at frame ${frames[k]}: ${got} for ${want}`);
        }
      } else {
        for (let i = width; i < doubles.length; i++) {
          assert.equal(doubles[i], doubles[i % width], `${item.id} ${pathName} never changes`);
        }
      }
    }
  }

  let extent = 1;
  for (const item of items) {
    for (const w of item.world) extent = Math.max(extent, ...w.translation.map(Math.abs));
    for (const p of item.position) extent = Math.max(extent, ...p.map(Math.abs));
  }
  const worst = { exact: 0, float32: 0 };
  for (let k = 0; k < frames.length; k++) {
    for (const pass of ['exact', 'float32']) {
      for (const item of items) {
        const node = nodes.get(item.id);
        for (const [pathName, width] of Object.entries(widths)) {
          const floats = channels.get(item.id)?.[pathName];
          if (!floats) continue;
          node[setters[pathName]](
            pass === 'exact' ? item[pathName].slice(k * width, (k + 1) * width) : played(floats, pathName, k),
          );
        }
      }
      for (const item of items) {
        const node = nodes.get(item.id);
        const g = node.getWorldMatrix();
        const pivot = node.listChildren().find((child) => child.getExtras().pivotOf === item.id);
        const expected = [
          [column(g, 3), mirrored(item.position[k])],
          [scaled(column(g, 0), -1), mirrored(item.right[k])],
          [column(g, 1), mirrored(item.up[k])],
          [column(g, 2), mirrored(item.forward[k])],
          [(pivot ?? node).getWorldMatrix(), mirroredTransform(item.world[k])],
        ];
        // A camera or light looks down its node's -Z with +X to the right.
        const lens = node.listChildren().find((child) => child.getCamera() || child.getName().endsWith(' (light)'));
        if (lens) {
          const l = lens.getWorldMatrix();
          expected.push([column(l, 0), mirrored(item.right[k])], [scaled(column(l, 2), -1), mirrored(item.forward[k])]);
        }
        const tolerance = pass === 'exact' ? kExact : 8 * kFloat32 * depthOf(node) * (1 + extent);
        for (const [got, want] of expected) {
          const error = relativeError(got, want);
          worst[pass] = Math.max(worst[pass], error);
          assert.ok(error <= tolerance, `${pass}: item ${item.id} at frame ${frames[k]} is off by ${error} (> ${tolerance})`);
        }
      }
    }
  }
  return worst;
}

for (const scene of exportScenes()) {
  test(`glTF of ${path.basename(scene)} stands where the host puts every item`, async (t) => {
    const dir = scratchDir(t);
    const { reference, root } = await exported(scene, dir, 'glb');
    const worst = checkScene(reference, root);
    t.diagnostic(`worst relative error: ${worst.exact.toExponential(2)} in doubles, ${worst.float32.toExponential(2)} in float32`);
  });
}

test('a .gltf export carries the same asset as the .glb', async (t) => {
  const dir = scratchDir(t);
  const scene = path.join(path.dirname(exportScenes()[0]), 'arm-follow.lws');
  const { reference, root } = await exported(scene, dir, 'gltf');
  checkScene(reference, root);
  const text = JSON.parse(fs.readFileSync(path.join(dir, 'out.gltf'), 'utf8'));
  assert.match(text.buffers[0].uri, /^data:application\/octet-stream;base64,/);
});

test('cameras and lights are glTF cameras and KHR_lights_punctual lights', async (t) => {
  const dir = scratchDir(t);
  const scene = exportScenes().find((s) => s.endsWith('rig.lws'));
  const name = sceneCopy(scene, dir);
  runHost(['export', name, '--gltf', 'rig.gltf'], dir);
  const json = JSON.parse(fs.readFileSync(path.join(dir, 'rig.gltf'), 'utf8'));
  assert.deepEqual(json.extensionsUsed, ['KHR_lights_punctual']);
  const lights = json.extensions.KHR_lights_punctual.lights;
  assert.deepEqual(lights.map((l) => [l.name, l.type]), [['Sun', 'directional'], ['Bulb', 'point'], ['Spot', 'spot']]);
  assert.equal(lights[2].spot.outerConeAngle, (25 * Math.PI) / 180);
  assert.deepEqual(lights[0].color, [1, 0.95, 0.9]);
  const [camera] = json.cameras;
  assert.equal(camera.perspective.aspectRatio, 1920 / 1080);
  assert.equal(camera.perspective.yfov, 2 * Math.atan(1 / (2.4 * (1920 / 1080))));
});
