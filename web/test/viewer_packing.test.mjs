// The viewer page carries its glb and its series packed (byte planes of
// differences, deflated); the page's own decoder (web/src/data.js) unpacks
// them here, outside a browser, for every scene the tests carry: the glb is
// the export's, byte for byte, and every item's motion at every frame is the
// host's, as `bake --csv` prints it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { arrayNumbers, inflated, packedArrays, unpackedBytes } from '../src/data.js';
import { degreesPerRadian, isAngleChannel } from '../src/constants.js';
import { contentOf, exportScenes, runHost, sceneCopy, scratchDir } from './support.mjs';
import { sameValue } from './viewer_page.mjs';

function elementText(page, id) {
  const found = page.match(new RegExp(`<script [^>]*id="${id}">([^<]*)</script>`));
  assert.ok(found, `the page holds #${id}`);
  return found[1];
}

const unpacked = async (text) => packedArrays(await inflated(Buffer.from(text, 'base64')));

// The CSV's rows by item id and frame.
function csvByItem(text) {
  const [head, ...lines] = text.trim().split('\n');
  const names = head.split(',');
  const rows = new Map();
  for (const line of lines) {
    const row = Object.fromEntries(line.split(',').map((field, i) => [names[i], field]));
    if (!rows.has(row.id)) rows.set(row.id, new Map());
    rows.get(row.id).set(Number(row.frame), row);
  }
  return rows;
}

for (const scene of exportScenes()) {
  test(`the page of ${path.basename(scene)} unpacks to the export's glb and the host's doubles`, async (t) => {
    const dir = scratchDir(t);
    const name = sceneCopy(scene, dir);
    runHost(['view', name, '--html', 'page.html', ...contentOf(scene)], dir);
    runHost(['export', name, '--gltf', 'scene.glb', ...contentOf(scene)], dir);
    const page = fs.readFileSync(path.join(dir, 'page.html'), 'utf8');
    const document = JSON.parse(elementText(page, 'vestrow-data'));

    const glb = unpackedBytes(await unpacked(elementText(page, 'vestrow-gltf')));
    assert.ok(Buffer.from(glb).equals(fs.readFileSync(path.join(dir, 'scene.glb'))), 'the glb is the export, byte for byte');

    const series = await unpacked(elementText(page, 'vestrow-series'));
    const worldSources = document.sources.filter((source) => source.world).length;
    assert.equal(series.length, document.items.length + worldSources + document.paths.length);
    const ids = document.items.map((item) => item.id);
    runHost(['bake', name, '--csv', 'all.csv', '--items', ids.join(','), '-j', '1'], dir);
    const csv = csvByItem(fs.readFileSync(path.join(dir, 'all.csv'), 'utf8'));
    const columns = ['x', 'y', 'z', 'h_deg', 'p_deg', 'b_deg'];
    document.items.forEach((item, i) => {
      const motion = arrayNumbers(series[i]);
      assert.equal(motion.length, 6 * document.frames.count);
      const rows = csv.get(item.id);
      for (let k = 0; k < document.frames.count; k++) {
        const frame = document.frames.first + k * document.frames.step;
        columns.forEach((column, c) => {
          const value = isAngleChannel(c) ? motion[6 * k + c] * degreesPerRadian : motion[6 * k + c];
          const printed = rows.get(frame)[column];
          assert.ok(sameValue(String(value), printed), `${item.name} at frame ${frame}, ${column}: page ${value}, CSV ${printed}`);
        });
      }
    });
  });
}
