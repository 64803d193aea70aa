// A person at the studio's page in headless Chromium, for the studio's tests:
// the pointer on the panel's picture, the keyboard in its number field; and a
// studio with a browser on a scratch copy of a scene, one for each test file,
// so that the files run side by side.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before } from 'node:test';
import { launch, watchProblems } from './browser.mjs';
import { runHost, sceneCopy, sourceDir } from './support.mjs';
import { startStudio } from './studio_server.mjs';

export const example = path.join(sourceDir, 'examples/arm-follow.lws');
// An edit a person makes on the follower, as a script says it.
export const editScript = ['click row 0', 'press Edit Event', 'set Put frame = 25', 'press Add Event', 'ok', ''].join('\n');

// A scratch folder holding a copy of the example (first edited by the panel
// command playing `editedBy` on the follower, when given) and the example as
// original.lws, a studio on the copy that records its panel sessions to
// recorded.panel, and a browser with the studio's page open. stop() ends them all.
// The session of one test file's tests: started before them, stopped after.
export function studioForTests(options) {
  const session = {};
  before(async () => Object.assign(session, await studioSession(options)));
  after(async () => session.stop?.());
  return session;
}

export async function studioSession({ editedBy } = {}) {
  const session = { dir: fs.mkdtempSync(path.join(process.env.TMPDIR ?? '/tmp', 'vestrow-studio-')) };
  session.scene = sceneCopy(example, session.dir);
  fs.copyFileSync(example, path.join(session.dir, 'original.lws'));
  if (editedBy) {
    fs.writeFileSync(path.join(session.dir, 'before.panel'), editedBy);
    runHost(['panel', session.scene, '--item', 'Follower', '--script', 'before.panel', '--out', session.scene], session.dir);
  }
  session.studio = await startStudio([session.scene, '--record', 'recorded.panel'], session.dir);
  session.browser = await launch();
  Object.assign(session, await openStudio(session.browser, session.studio));
  session.stop = async () => {
    await session.browser?.close();
    if (session.studio) await session.studio.stop();
    fs.rmSync(session.dir, { recursive: true, force: true });
  };
  return session;
}

// Opens the studio's page; `problems` collects console errors, page errors and
// requests anywhere but the studio.
export async function openStudio(browser, studio) {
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
export async function controlBox(page, name) {
  const rect = await page.evaluate((wanted) => {
    const panel = window.vestrowStudio.panel.panel;
    const c = panel.controls.find((entry) => entry.name === wanted) ?? panel.controls.find((entry) => entry.kind === wanted);
    return c && (c.rect ?? { x: c.x, y: c.y, w: c.w, h: c.h });
  }, name);
  assert.ok(rect, `the panel has no control "${name}"`);
  const image = await page.locator('.panel-picture canvas').boundingBox();
  return { x: image.x + rect.x, y: image.y + rect.y, w: rect.w, h: rect.h };
}

export async function settled(page) {
  await page.waitForFunction(() => !window.vestrowStudio.panel.busy);
}

// The panel closed, and the page shows the model the studio holds now (which
// moves on while the panel is open, as the module changes the instance).
export async function modelShown(page) {
  await page.locator('.panel-shade').waitFor({ state: 'hidden' });
  await page.waitForFunction(() => {
    const { studio } = window.vestrowStudio;
    return !studio.panel.open && studio.state.modelVersion === studio.modelVersion && document.getElementById('app').dataset.modelVersion === String(studio.modelVersion);
  });
}

// A click `dx`, `dy` pixels into the control (its middle by default).
export async function clickControl(page, name, { dx, dy } = {}) {
  const box = await controlBox(page, name);
  await page.mouse.click(box.x + (dx ?? box.w / 2), box.y + (dy ?? box.h / 2));
}

// Clicks the number field of a control and types `text` into it, then Enter.
export async function typeInto(page, name, text) {
  await clickControl(page, name, { dx: 20 });
  const field = page.locator('input.panel-field');
  await field.waitFor();
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await settled(page);
}

export async function press(page, name) {
  await clickControl(page, name);
  await settled(page);
}

// The event list's row `row` (0 the first event), as `click row` reaches it.
export async function clickRow(page, row) {
  await clickControl(page, 'area', { dx: 40, dy: 2 + 20 * (row + 1) + 10 });
  await settled(page);
}

export async function openPanelOf(page, item) {
  await page.locator('ul.items li', { hasText: item }).click();
  await page.locator('button', { hasText: `Open panel of ${item}` }).click();
  await page.locator('.panel-shade:not([hidden]) .panel-picture canvas').waitFor();
  await settled(page);
}

// The module's box now shown, dismissed with its OK; its text.
export async function dismissBox(page) {
  const box = page.locator('.studio-dialog[data-box]');
  await box.waitFor();
  const shown = { kind: await box.getAttribute('data-box'), text: await box.locator('.box-text').first().textContent() };
  await box.locator('button', { hasText: 'OK' }).click();
  await settled(page);
  return shown;
}

export function putFrames(inspectText) {
  return [...inspectText.matchAll(/^\s+\d+\s+(\d+)\s+\d+\s+\d+\s/gm)].map((m) => Number(m[1]));
}
