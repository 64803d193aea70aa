// The studio on the example, operated in headless Chromium as a person does:
// the pointer on the panel's picture, the keyboard in its number field. An
// edit made there moves the lane and the motion as the same edit made by a
// script does, the recorded script replays to the same scene, the module's
// refusals show as its boxes, and Save leaves a scene that inspect reads.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launch, watchProblems } from './browser.mjs';
import { runHost, sceneCopy, sourceDir } from './support.mjs';
import { startStudio } from './studio_server.mjs';
import { csvRows, readout, sameValue, scrubTo, strips } from './viewer_page.mjs';

const example = path.join(sourceDir, 'examples/arm-follow.lws');
// The edit the person makes, as a script says it.
const editScript = ['click row 0', 'press Edit Event', 'set Put frame = 25', 'press Add Event', 'ok', ''].join('\n');

// Opens the studio's page; `problems` collects console errors, page errors and
// requests anywhere but the studio.
async function openStudio(browser, studio) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  const problems = watchProblems(page, (url) => url.startsWith(`http://127.0.0.1:${studio.port}/`));
  await page.goto(studio.url);
  await page.waitForFunction(() => window.vestrowStudio?.ready === true || document.querySelector('.failure'), null, {
    timeout: 60_000,
  });
  return { page, problems };
}

// Where a control of the open panel stands on the page, by the name a script
// gives it (or its kind, for one without a name).
async function controlBox(page, name) {
  const rect = await page.evaluate((wanted) => {
    const panel = window.vestrowStudio.panel.panel;
    const c = panel.controls.find((entry) => entry.name === wanted) ?? panel.controls.find((entry) => entry.kind === wanted);
    return c && (c.rect ?? { x: c.x, y: c.y, w: c.w, h: c.h });
  }, name);
  assert.ok(rect, `the panel has no control "${name}"`);
  const image = await page.locator('.panel-picture img').boundingBox();
  return { x: image.x + rect.x, y: image.y + rect.y, w: rect.w, h: rect.h };
}

// The panel closed, and the page shows the model the studio holds now.
async function modelShown(page) {
  await page.locator('.panel-shade').waitFor({ state: 'hidden' });
  await page.waitForFunction(() => {
    const { studio } = window.vestrowStudio;
    return !studio.panel.open && studio.state.modelVersion === studio.modelVersion && document.getElementById('app').dataset.modelVersion === String(studio.modelVersion);
  });
}

async function settled(page) {
  await page.waitForFunction(() => !window.vestrowStudio.panel.busy);
}

// A click `dx`, `dy` pixels into the control (its middle by default).
async function clickControl(page, name, { dx, dy } = {}) {
  const box = await controlBox(page, name);
  await page.mouse.click(box.x + (dx ?? box.w / 2), box.y + (dy ?? box.h / 2));
}

// Clicks the number field of a control and types `text` into it, then Enter.
async function typeInto(page, name, text) {
  await clickControl(page, name, { dx: 20 });
  const field = page.locator('input.panel-field');
  await field.waitFor();
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await settled(page);
}

async function press(page, name) {
  await clickControl(page, name);
  await settled(page);
}

// The event list's row `row` (0 the first event), as `click row` reaches it.
async function clickRow(page, row) {
  await clickControl(page, 'area', { dx: 40, dy: 2 + 20 * (row + 1) + 10 });
  await settled(page);
}

async function openPanelOf(page, item) {
  await page.locator('ul.items li', { hasText: item }).click();
  await page.locator('button', { hasText: `Open panel of ${item}` }).click();
  await page.locator('.panel-shade:not([hidden]) .panel-picture img').waitFor();
  await settled(page);
}

// The module's box now shown, dismissed with its OK; its text.
async function dismissBox(page) {
  const box = page.locator('.studio-dialog[data-box]');
  await box.waitFor();
  const shown = { kind: await box.getAttribute('data-box'), text: await box.locator('.box-text').first().textContent() };
  await box.locator('button', { hasText: 'OK' }).click();
  await settled(page);
  return shown;
}

function putFrames(inspectText) {
  return [...inspectText.matchAll(/^\s+\d+\s+(\d+)\s+\d+\s+\d+\s/gm)].map((m) => Number(m[1]));
}

describe('the studio on the example', () => {
  let dir;
  let scene;
  let studio;
  let browser;
  let page;
  let problems;
  before(async () => {
    dir = fs.mkdtempSync(path.join(process.env.TMPDIR ?? '/tmp', 'vestrow-studio-'));
    scene = sceneCopy(example, dir);
    fs.copyFileSync(example, path.join(dir, 'original.lws'));
    studio = await startStudio([scene, '--record', 'recorded.panel'], dir);
    browser = await launch();
    ({ page, problems } = await openStudio(browser, studio));
  });
  after(async () => {
    await browser?.close();
    if (studio) await studio.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  test('a person edits the follower in its panel; the lane and the motion follow', async () => {
    assert.equal(await page.evaluate(() => window.vestrowStudio.ready), true);
    assert.equal((await strips(page, 'Follower')).length, 2);
    const watcher = await openStudio(browser, studio);
    assert.match(await watcher.page.locator('.studio-status').textContent(), /watching/);

    await openPanelOf(page, 'Follower');
    await clickRow(page, 0);
    await press(page, 'Edit Event');
    await typeInto(page, 'Put frame', '25');
    await press(page, 'Add Event');
    await clickControl(page, 'ok');
    await modelShown(page);

    const lane = (await strips(page, 'Follower')).map(({ event, from, to }) => ({ event, from, to }));
    assert.deepEqual(lane, [
      { event: 1, from: '10', to: '70' },
      { event: 2, from: '25', to: '85' },
      { event: 3, from: '80', to: '200' },
    ]);
    // The page that watches follows without a reload.
    await watcher.page.waitForFunction(() => document.querySelectorAll('.lane[data-item="Follower"] .strip').length === 3);
    assert.match(await page.locator('.studio-status').textContent(), /unsaved/);

    // The same edit by script, baked: the readout shows the same motion.
    fs.writeFileSync(path.join(dir, 'edit.panel'), editScript);
    runHost(['panel', 'original.lws', '--item', 'Follower', '--script', 'edit.panel', '--out', 'scripted.lws'], dir);
    runHost(['bake', 'scripted.lws', '--csv', 'scripted.csv'], dir);
    const csv = csvRows(fs.readFileSync(path.join(dir, 'scripted.csv'), 'utf8'), 'Follower');
    for (const frame of [24, 25, 50, 75, 84, 85]) {
      assert.equal(await scrubTo(page, frame), `frame ${frame}`);
      const shown = await readout(page);
      const row = csv.get(frame);
      for (const [channel, column] of [['X', 'x'], ['Y', 'y'], ['Z', 'z'], ['H', 'h_deg'], ['P', 'p_deg'], ['B', 'b_deg']]) {
        assert.ok(sameValue(shown[channel], row[column]), `frame ${frame} ${channel}: page ${shown[channel]}, CSV ${row[column]}`);
      }
    }
    await watcher.page.close();
    assert.deepEqual(problems, []);
    assert.deepEqual(watcher.problems, []);
  });

  test('the recorded script replays with the panel command to the same scene', () => {
    const recorded = fs.readFileSync(path.join(dir, 'recorded.panel'), 'utf8');
    const actions = recorded.split('\n').filter((line) => line && !line.startsWith('#'));
    assert.deepEqual(actions, editScript.trim().replace('click row 0', 'click y 30').split('\n'));
    runHost(['panel', 'original.lws', '--item', 'Follower', '--script', 'recorded.panel', '--out', 'replayed.lws'], dir);
    assert.ok(fs.readFileSync(path.join(dir, 'replayed.lws')).equals(fs.readFileSync(path.join(dir, 'scripted.lws'))));
  });

  test("the module's refusals show as its boxes (a put frame taken), an eleventh event is not added, a file request opens a dialog", async () => {
    await openPanelOf(page, 'Follower');
    await clickRow(page, 1);
    await press(page, 'Edit Event');
    await clickControl(page, 'Add Event');
    assert.deepEqual(await dismissBox(page), { kind: 'info', text: "can't add event same put frame." });

    // Seven more make ten; the module then adds nothing, and says nothing.
    for (const put of [100, 110, 120, 130, 140, 150, 160]) {
      await typeInto(page, 'Put frame', String(put));
      await press(page, 'Add Event');
    }
    await typeInto(page, 'Put frame', '170');
    await press(page, 'Add Event');
    assert.equal(await page.locator('.studio-dialog').count(), 0);
    const lines = await page.evaluate(() => window.vestrowStudio.panel.panel.lines);
    assert.match(lines, /set Put frame = 170\npress Add Event\n$/);

    // The module's Save button asks for a file: the page's dialog names it.
    await clickControl(page, 'Save');
    const dialog = page.locator('.studio-dialog', { hasText: 'File' });
    await dialog.waitFor();
    await dialog.locator('input').fill('ten.evl');
    await dialog.locator('button', { hasText: 'OK' }).click();
    await settled(page);
    assert.ok(fs.existsSync(path.join(dir, 'ten.evl')), 'the event list was saved where the dialog said');
    assert.match(await page.evaluate(() => window.vestrowStudio.panel.panel.lines), /\nfile ten\.evl\npress Save\n$/);

    await clickControl(page, 'ok');
    await modelShown(page);
    const froms = (await strips(page, 'Follower')).map((s) => Number(s.from));
    assert.deepEqual(froms, [10, 25, 80, 100, 110, 120, 130, 140, 150, 160]);
    // Copy as script shows the session just closed, as a script.
    await page.locator('button', { hasText: 'Copy as script' }).click();
    const text = await page.locator('textarea.script-text').inputValue();
    assert.match(text, /^click y 50\npress Edit Event\npress Add Event\n/m);
    assert.match(text, /\nok\n$/);
    assert.equal(text, fs.readFileSync(path.join(dir, 'recorded-2.panel'), 'utf8'));
    await page.locator('.studio-dialog button', { hasText: 'Close' }).click();
    assert.deepEqual(problems, []);
  });

  test('Cancel closes the panel with the list as it was before it opened', async () => {
    await openPanelOf(page, 'Follower');
    // A control without a label of its own goes by its kind and place, as the example script names it.
    await press(page, 'toggle button 1');
    assert.equal(await page.evaluate(() => window.vestrowStudio.panel.panel.lines), 'press toggle button 1\n');
    await clickRow(page, 0);
    await press(page, 'Del Event');
    await press(page, 'Del Event');
    // While the panel is open the lane shows what the instance holds: an event fewer (the
    // second Del finds no row chosen).
    await page.waitForFunction(() => document.querySelectorAll('.lane[data-item="Follower"] .strip').length === 9);
    await clickControl(page, 'cancel');
    await modelShown(page);
    const froms = (await strips(page, 'Follower')).map((s) => Number(s.from));
    assert.deepEqual(froms, [10, 25, 80, 100, 110, 120, 130, 140, 150, 160]);
    assert.doesNotMatch(await page.locator('.studio-status').textContent(), /^saved/);
    assert.deepEqual(problems, []);
  });

  test('Save writes the scene that inspect reads with the new list; quitting then asks nothing', async () => {
    assert.ok(fs.readFileSync(path.join(dir, scene)).equals(fs.readFileSync(path.join(dir, 'original.lws'))), 'nothing written before Save');
    await page.locator('button', { hasText: /^Save$/ }).click();
    await page.waitForFunction(() => /^saved/.test(document.querySelector('.studio-status').textContent));
    // The scene saved is the original with both recorded scripts played on it.
    runHost(['panel', 'replayed.lws', '--item', 'Follower', '--script', 'recorded-2.panel', '--out', 'replayed-2.lws'], dir);
    assert.ok(fs.readFileSync(path.join(dir, scene)).equals(fs.readFileSync(path.join(dir, 'replayed-2.lws'))));
    assert.deepEqual(putFrames(runHost(['inspect', scene], dir)), [10, 25, 80, 100, 110, 120, 130, 140, 150, 160]);

    // Reloading the editing page edits on; it does not become a watcher.
    await page.reload();
    await page.waitForFunction(() => window.vestrowStudio?.ready === true);
    assert.doesNotMatch(await page.locator('.studio-status').textContent(), /watching/);
    assert.equal((await strips(page, 'Follower')).length, 10);

    await page.locator('button', { hasText: 'Quit' }).click();
    await page.locator('.studio-stopped').waitFor();
    const { code, stdout } = await studio.exited.then(() => studio.stop());
    assert.equal(code, 0);
    assert.match(stdout, /saved arm-follow\.lws/);
    assert.deepEqual(problems, []);
  });
});
