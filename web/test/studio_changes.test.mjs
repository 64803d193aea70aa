// After an edit the studio sends a page what changed, not the whole model: the
// edited item, the items that read it (the camera follows the follower here)
// and those that hang from it (the light), and the page shows the new motion
// in every view, the 3D view's nodes from the keys sent, without fetching the
// model whole again. A page that holds a model older than the one the studio
// made whole again (a reload) is sent the whole model, and shows it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launch, watchProblems } from './browser.mjs';
import { runHost } from './support.mjs';
import { csvRows, readout, sameValue, scrubTo, strips } from './viewer_page.mjs';
import { clickControl, clickRow, example, modelShown, openPanelOf, press } from './studio_person.mjs';
import { modelAnswer, pageHeaders, request, startStudio } from './studio_server.mjs';

// The example with the camera following the follower's X and Y, and the light
// hung from the follower.
function chainScene(dir) {
  const follows = ['Plugin ItemMotionHandler 1 ZR_Vestrow', '1 1', '0', 'Follower', '0 0 200 1.000000', '1 1.000000', '2 1.000000'];
  const block = [...follows, ...Array(4).fill('0 1.000000'), 'EndPlugin', '', ''].join('\n');
  const text = fs.readFileSync(example, 'latin1').replace('AddLight 20000000', `${block}AddLight 20000000`);
  fs.writeFileSync(path.join(dir, 'chain.lws'), `${text}ParentItem 10000001\n`, 'latin1');
  fs.copyFileSync(path.join(dir, 'chain.lws'), path.join(dir, 'original.lws'));
}

const deleteFirst = ['click row 0', 'press Del Event', 'ok', ''].join('\n');
const itemIndex = { Follower: 3, Camera: 4, 'Key Light': 5 };

// The page shows the motion `csv` holds for `item`: its readout and where
// the 3D view puts it.
async function showsMotion(page, item, csv, frames) {
  await page.evaluate((name) => window.vestrowStudio.viewer.select(name), item);
  for (const frame of frames) {
    assert.equal(await scrubTo(page, frame), `frame ${frame}`);
    const shown = await readout(page);
    const row = csv.get(frame);
    for (const [channel, column] of [['X', 'x'], ['Y', 'y'], ['Z', 'z'], ['H', 'h_deg']]) {
      assert.ok(sameValue(shown[channel], row[column]), `${item} frame ${frame} ${channel}: page ${shown[channel]}, CSV ${row[column]}`);
    }
    const [drawn, expected] = await page.evaluate(
      ({ name, point }) => [window.vestrowStudio.viewer.screenPositionOf(name), window.vestrowStudio.viewer.screenPositionOfHostPoint(point)],
      { name: item, point: [row.x, row.y, row.z].map(Number) },
    );
    assert.ok(Math.hypot(drawn[0] - expected[0], drawn[1] - expected[1]) < 0.5, `${item} frame ${frame} drawn at ${drawn}, its motion at ${expected}`);
  }
}

describe("the studio sends a page an edit's changes", () => {
  let dir;
  let studio;
  let browser;
  before(async () => {
    dir = fs.mkdtempSync(path.join(process.env.TMPDIR ?? '/tmp', 'vestrow-studio-changes-'));
    chainScene(dir);
    studio = await startStudio(['chain.lws'], dir);
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    if (studio) await studio.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  test('an edit sends the edited item and those that read it or hang from it; every view shows it without the whole model again', async () => {
    const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
    const problems = watchProblems(page, (url) => url.startsWith(`http://127.0.0.1:${studio.port}/`));
    const models = [];
    page.on('request', (r) => r.url().includes('/api/model') && models.push(new URL(r.url()).search));
    await page.goto(studio.url);
    await page.waitForFunction(() => window.vestrowStudio?.ready === true, null, { timeout: 60_000 });
    const whole = await modelAnswer(studio);
    assert.equal(whole.header.full, true);

    await openPanelOf(page, 'Follower');
    await clickRow(page, 0);
    await press(page, 'Del Event');
    await clickControl(page, 'ok');
    await modelShown(page);
    assert.deepEqual(models.filter((search) => search === ''), [''], 'one whole model, then only changes');
    assert.ok(models.some((search) => search.startsWith('?since=')));
    const version = await page.evaluate(() => window.vestrowStudio.studio.modelVersion);
    assert.ok(version > whole.header.version);

    // What a page that held the first model is sent.
    const change = await modelAnswer(studio, { since: whole.header.version });
    assert.equal(change.type, 'application/octet-stream');
    assert.equal(change.header.full, false);
    assert.equal(change.header.gltf, undefined, 'the glb stays as the page has it');
    const reached = Object.values(itemIndex);
    assert.deepEqual(change.header.motion.map(([item]) => item), reached);
    assert.deepEqual(change.header.tracks.map((t) => t.item), reached);
    // Paths: the two driven items' anew; the follower's source's as it was.
    const pathsSent = change.header.paths.filter(([, where]) => where).map(([item]) => item);
    assert.deepEqual(pathsSent, [itemIndex.Follower, itemIndex.Camera]);
    assert.ok(change.header.paths.some(([item, where]) => item === 2 && where === null), 'Lower keeps its path');
    assert.ok(change.header.sources.every((where) => where === null), "no source channel's values changed");
    assert.ok(change.bytes.length < whole.bytes.length / 2);
    // The same numbers as the whole model of this version holds.
    const now = await modelAnswer(studio);
    for (const [item, where] of change.header.motion) {
      const [, inWhole] = now.header.motion.find(([i]) => i === item);
      assert.ok(change.part(where).equals(now.part(inWhole)), `item ${item}'s motion`);
    }
    assert.ok(now.part(now.header.gltf).equals(whole.part(whole.header.gltf)), 'the glb is not made again for an edit');

    // Every view: the lane, the readout and the 3D view, against the same edit baked.
    assert.deepEqual((await strips(page, 'Follower')).map((s) => s.event), [1]);
    fs.writeFileSync(path.join(dir, 'delete.panel'), deleteFirst);
    runHost(['panel', 'original.lws', '--item', 'Follower', '--script', 'delete.panel', '--out', 'scripted.lws'], dir);
    runHost(['bake', 'scripted.lws', '--csv', 'scripted.csv'], dir);
    const csv = fs.readFileSync(path.join(dir, 'scripted.csv'), 'utf8');
    for (const item of ['Follower', 'Camera']) await showsMotion(page, item, csvRows(csv, item), [5, 20, 50, 90, 150]);
    assert.deepEqual(models.filter((search) => search === ''), [''], 'the views changed without the whole model');
    await page.close();
    assert.deepEqual(problems, []);
  });

  test('a page older than the model made whole again (a reload) is sent the whole model, and shows it', async () => {
    // The page watches; another program reloads the scene.
    const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
    const problems = watchProblems(page, (url) => url.startsWith(`http://127.0.0.1:${studio.port}/`));
    await page.goto(studio.url);
    await page.waitForFunction(() => window.vestrowStudio?.ready === true, null, { timeout: 60_000 });
    const held = await page.evaluate(() => window.vestrowStudio.studio.modelVersion);
    const claim = await request(studio, { method: 'POST', path: '/api/claim', headers: pageHeaders(studio), body: '{"takeOver": true}' });
    const editor = claim.body.editor;
    assert.equal((await request(studio, { method: 'POST', path: '/api/reload', headers: pageHeaders(studio, editor), body: '{}' })).status, 200);
    const answer = await modelAnswer(studio, { since: held });
    assert.equal(answer.header.full, true);
    assert.ok(answer.header.gltf);
    assert.deepEqual(answer.header.tracks, [], 'a glb made again holds every key');
    // The page catches up with one fetch from the version it held, answered whole.
    await page.waitForFunction((v) => Number(document.getElementById('app').dataset.modelVersion) > v, held);
    assert.deepEqual((await strips(page, 'Follower')).map((s) => s.event), [1, 2]);
    runHost(['bake', 'original.lws', '--csv', 'original.csv'], dir);
    const csv = fs.readFileSync(path.join(dir, 'original.csv'), 'utf8');
    for (const item of ['Follower', 'Camera']) await showsMotion(page, item, csvRows(csv, item), [5, 20, 90]);
    await page.close();
    assert.deepEqual(problems, []);
  });
});
