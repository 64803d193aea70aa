// The studio under load, on the example: how long the page's own requests take
// on their own, on a kept-alive connection, while 300 connections at once send
// requests it refuses, and while 500 slow connections each send one header
// line a second (reconnecting when dropped); how long one panel action (a
// click, hit-tested, done by the module, the panel drawn again) takes from the
// page's side, and from a click in the page to the new panel picture shown
// (headless Chromium). Medians of REPETITIONS rounds (default 5) of 200
// requests each; the ratio under load to alone. Chromium holds every task of a
// page after a press until it has drawn the next frame, so the answer reaches
// the page's script a frame after the press however early it came: the click
// is also timed in a browser without that deferral, which shows the studio's
// own part.
// Then a large scene (2,000 items, 1,000 driven, over 1,000 frames): the
// studio page's first frame against the viewer page's of the same scene in
// the same browser, the model's bytes whole and after an edit, and from a
// panel action that changes one item's events (Del Event, shown at once) and
// from its OK to every view updated. LARGE=0 leaves it out.
//   node bench/studio_load.mjs [BUILD_DIR]     (make bench runs it)
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, '..');
const build = path.resolve(process.argv[2] ?? path.join(source, 'build/native'));
process.env.VESTROW_HOST = path.join(build, 'vestrow-host');
const { modelAnswer, pageHeaders, request, slowConnection, startStudio } = await import(path.join(source, 'web/test/studio_server.mjs'));
const { launch } = await import(path.join(source, 'web/test/browser.mjs'));

const repetitions = Number(process.env.REPETITIONS ?? 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrow-studio-bench-'));
fs.copyFileSync(path.join(source, 'examples/arm-follow.lws'), path.join(dir, 'arm-follow.lws'));
const studio = await startStudio(['arm-follow.lws'], dir);

// Milliseconds of each of `count` requests made one after another.
async function timed(count, make) {
  const times = [];
  for (let i = 0; i < count; i++) {
    const t0 = performance.now();
    await make(i);
    times.push(performance.now() - t0);
  }
  return times;
}

// 300 refused requests at a time, again and again, until stopped.
function flood() {
  let running = true;
  let sent = 0;
  const wrong = { path: '/api/state', headers: { 'X-Vestrow-Token': 'x'.repeat(48) } };
  const bad = { method: 'POST', path: '/api/save', headers: pageHeaders(studio), body: '{"path": ' };
  const worker = async (n) => {
    while (running) {
      await request(studio, n % 2 ? wrong : bad).catch(() => {});
      sent++;
    }
  };
  const workers = Array.from({ length: 300 }, (_, n) => worker(n));
  return {
    stop: async () => {
      running = false;
      await Promise.all(workers);
      return sent;
    },
  };
}

// `count` connections that each send a request's first line, then one header
// line a second and never finish; a dropped one is opened again.
function slowConnections(count) {
  let running = true;
  const sockets = new Set();
  const open = () => {
    if (!running) return;
    const socket = slowConnection(studio, () => {
      sockets.delete(socket);
      setTimeout(open, 10);
    });
    sockets.add(socket);
  };
  for (let i = 0; i < count; i++) open();
  return {
    open: () => sockets.size,
    stop: () => {
      running = false;
      for (const socket of sockets) socket.destroy();
    },
  };
}

// A state request that gives up after `limit` ms: its time, or Infinity.
async function stateWithin(headers, limit) {
  const t0 = performance.now();
  const answer = await Promise.race([
    request(studio, { path: '/api/state', headers }).then((a) => a.status, () => 0),
    sleep(limit).then(() => -1),
  ]);
  return answer === 200 ? performance.now() - t0 : Infinity;
}

// Requests on one kept-alive connection.
function keptAlive(headers) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  const get = () =>
    new Promise((resolve, reject) => {
      const req = http.request({ host: '127.0.0.1', port: studio.port, path: '/api/state', agent, headers: { Host: `127.0.0.1:${studio.port}`, ...headers } }, (res) => {
        res.resume();
        res.on('end', resolve);
      });
      req.on('error', reject);
      req.end();
    });
  return { get, close: () => agent.destroy() };
}

// From a press of the pointer on the panel's picture to the new picture
// loaded and painted, in the page, for `count` presses of the switch named.
async function clickToPicture(editorPage, count) {
  await editorPage.locator('ul.items li', { hasText: 'Follower' }).click();
  await editorPage.locator('button', { hasText: 'Open panel of Follower' }).click();
  await editorPage.locator('.panel-shade:not([hidden]) .panel-picture canvas').waitFor();
  await editorPage.evaluate(() => {
    const image = document.querySelector('.panel-picture canvas');
    window.benchTimes = [];
    image.addEventListener('pointerdown', () => (window.benchPressed = performance.now()), true);
    // The panel's worker says when it drew a picture and a frame went by.
    image.addEventListener('picture', ({ detail }) => {
      const t0 = window.benchPressed;
      if (!t0 || detail.at < t0) return;
      window.benchPressed = 0;
      window.benchTimes.push(detail.at - t0);
    });
  });
  const rect = await editorPage.evaluate(() => {
    const c = window.vestrowStudio.panel.panel.controls.find((entry) => entry.name === 'toggle button 1');
    return { x: c.x + c.w / 2, y: c.y + c.h / 2 };
  });
  const image = await editorPage.locator('.panel-picture canvas').boundingBox();
  for (let i = 0; i < count; i++) {
    await editorPage.mouse.click(image.x + rect.x, image.y + rect.y);
    await editorPage.waitForFunction((n) => window.benchTimes.length > n && !window.vestrowStudio.panel.busy, i);
  }
  const times = await editorPage.evaluate(() => window.benchTimes);
  const cancel = await editorPage.evaluate(() => window.vestrowStudio.panel.panel.controls.find((c) => c.name === 'cancel').rect);
  await editorPage.mouse.click(image.x + cancel.x + 5, image.y + cancel.y + 5);
  await editorPage.locator('.panel-shade').waitFor({ state: 'hidden' });
  return times;
}

// The time from navigation to the page's 'vestrow-first-frame' mark.
async function firstFrame(browser, url) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await page.goto(url, { timeout: 300_000 });
  await page.waitForFunction(() => performance.getEntriesByName('vestrow-first-frame').length > 0, null, { timeout: 300_000 });
  const ms = await page.evaluate(() => performance.getEntriesByName('vestrow-first-frame')[0].startTime);
  return { page, ms };
}

// From the press of a control of the open panel to every view showing the
// model it made (the views updated, then a frame drawn).
async function pressToViews(page, name) {
  const rect = await page.evaluate((wanted) => {
    const panel = window.vestrowStudio.panel.panel;
    const c = panel.controls.find((e) => e.name === wanted) ?? panel.controls.find((e) => e.kind === wanted);
    return c.rect ?? { x: c.x, y: c.y, w: c.w, h: c.h };
  }, name);
  const image = await page.locator('.panel-picture canvas').boundingBox();
  const shown = await page.evaluate(() => {
    window.benchPressed = 0;
    window.addEventListener('pointerdown', () => (window.benchPressed = performance.now()), { capture: true, once: true });
    return window.vestrowStudio.studio.modelVersion;
  });
  await page.mouse.click(image.x + rect.x + rect.w / 2, image.y + rect.y + rect.h / 2);
  await page.waitForFunction((v) => Number(document.getElementById('app').dataset.modelVersion ?? 0) > v, shown, { timeout: 120_000 });
  return page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now() - window.benchPressed))));
}

// The large scene: first frames, the model's bytes, an edit's time to the views.
async function largeScene() {
  const file = path.join(dir, 'large.lws');
  execFileSync(path.join(build, 'generate_scene'), [file, '998', '0', '1000', '1', '1', '0', '999']);
  const html = path.join(dir, 'large.html');
  execFileSync(path.join(build, 'vestrow-host'), ['view', file, '--html', html], { stdio: 'ignore' });
  const large = await startStudio(['large.lws'], dir);
  const times = { studio: [], viewer: [], action: [], ok: [] };
  let bytes = {};
  try {
    for (let r = 0; r < repetitions; r++) {
      // A browser of its own for every round, as the viewer's benchmark runs.
      const browser = await launch();
      try {
        const viewer = await firstFrame(browser, `file://${html}`);
        times.viewer.push(viewer.ms);
        await viewer.page.close();
        const { page, ms } = await firstFrame(browser, large.url);
        times.studio.push(ms);
        await page.waitForFunction(() => window.vestrowStudio?.ready === true, null, { timeout: 300_000 });
        const before = await page.evaluate(() => window.vestrowStudio.studio.modelVersion);
        const item = `Driven ${500 + r}`;
        await page.evaluate((name) => window.vestrowStudio.viewer.select(name), item);
        await page.locator('button', { hasText: `Open panel of ${item}` }).click();
        await page.locator('.panel-shade:not([hidden]) .panel-picture canvas').waitFor();
        await page.waitForFunction(() => !window.vestrowStudio.panel.busy);
        // The first event's row, then Del Event: the module changes the list.
        const area = await page.evaluate(() => window.vestrowStudio.panel.panel.controls.find((c) => c.kind === 'area'));
        const image = await page.locator('.panel-picture canvas').boundingBox();
        await page.mouse.click(image.x + area.x + 40, image.y + area.y + 32);
        await page.waitForFunction(() => !window.vestrowStudio.panel.busy);
        times.action.push(await pressToViews(page, 'Del Event'));
        await page.waitForFunction(() => !window.vestrowStudio.panel.busy);
        times.ok.push(await pressToViews(page, 'ok'));
        if (r === 0) {
          bytes = { whole: (await modelAnswer(large)).bytes.length, change: (await modelAnswer(large, { since: before })).bytes.length };
        }
        // Editing goes with the page, for the next round's.
        const editor = await page.evaluate(() => window.vestrowStudio.studio.api.editor);
        await request(large, { method: 'POST', path: '/api/release', headers: pageHeaders(large, editor), body: '{}' });
      } finally {
        await browser.close();
      }
    }
  } finally {
    await large.stop();
  }
  const studioFrame = median(times.studio);
  const viewerFrame = median(times.viewer);
  const ratios = times.studio.map((v, i) => v / times.viewer[i]);
  console.log(`studio, 2,000 items (1,000 driven) over 1,000 frames: first frame ${studioFrame.toFixed(0)} ms, the viewer page's ${viewerFrame.toFixed(0)} ms (x${median(ratios).toFixed(2)}; goal at most 1.5)`);
  console.log(`studio, that scene: the model ${(bytes.whole / 1e6).toFixed(1)} MB whole, ${(bytes.change / 1e6).toFixed(1)} MB after an edit of one item`);
  console.log(`studio, that scene: Del Event to every view updated ${median(times.action).toFixed(0)} ms, OK to every view updated ${median(times.ok).toFixed(0)} ms (goal under 1000 ms)`);
}

let browser;
try {
  const ms = (v) => (Number.isFinite(v) ? `${v.toFixed(3)} ms` : 'no answer');
  // The page in the browser first: it edits, and its clicks are timed; then
  // the same in a browser that runs the page's tasks at once after a press.
  let editor;
  const clicks = {};
  for (const [name, args] of [['as shipped', []], ['without the deferral', ['--disable-features=DeferRendererTasksAfterInput']]]) {
    browser = await launch(args);
    const editorPage = await browser.newPage({ viewport: { width: 1400, height: 900 } });
    await editorPage.goto(studio.url);
    await editorPage.waitForFunction(() => window.vestrowStudio?.ready === true, null, { timeout: 60_000 });
    clicks[name] = median(await clickToPicture(editorPage, 20 * repetitions));
    // The page's editing key goes on with the requests below.
    editor = await editorPage.evaluate(() => window.vestrowStudio.studio.api.editor);
    await browser.close();
    browser = null;
    await request(studio, { method: 'POST', path: '/api/release', headers: pageHeaders(studio, editor), body: '{}' });
  }
  console.log(`studio: click in the page to the new panel picture shown ${ms(clicks['as shipped'])}; in Chromium without its deferral of tasks after input ${ms(clicks['without the deferral'])}`);
  editor = (await request(studio, { method: 'POST', path: '/api/claim', headers: pageHeaders(studio), body: '{}' })).body.editor;

  const headers = pageHeaders(studio, editor);
  const state = () => request(studio, { path: '/api/state', headers });
  const alone = [];
  const kept = [];
  const loaded = [];
  const slow = [];
  let refusedPerSecond = [];
  for (let r = 0; r < repetitions; r++) {
    alone.push(median(await timed(200, state)));
    const connection = keptAlive(headers);
    await connection.get();
    kept.push(median(await timed(200, connection.get)));
    connection.close();
    const load = flood();
    const t0 = performance.now();
    loaded.push(median(await timed(200, state)));
    const sent = await load.stop();
    refusedPerSecond.push(sent / ((performance.now() - t0) / 1000));
  }
  const stateAlone = median(alone);
  const stateLoaded = median(loaded);
  console.log(`studio: state request alone ${ms(stateAlone)}, on a kept-alive connection ${ms(median(kept))}, under 300 refused connections at once ${ms(stateLoaded)} (x${(stateLoaded / stateAlone).toFixed(1)})`);
  console.log(`studio: refused requests answered under that load ${Math.round(median(refusedPerSecond))} per second`);
  // 500 slow connections: a state request on a new connection now and then.
  const slowRounds = Number(process.env.SLOW_ROUNDS ?? Math.max(1, Math.min(repetitions, 3)));
  let slowOpen = 0;
  for (let r = 0; r < slowRounds; r++) {
    const slowly = slowConnections(500);
    await sleep(3000);
    slowOpen = Math.max(slowOpen, slowly.open());
    for (let i = 0; i < 5; i++) {
      slow.push(await stateWithin(headers, 45_000));
      await sleep(300);
    }
    slowly.stop();
    await sleep(1000);
  }
  console.log(`studio: state request among 500 slow connections (${slowOpen} open) ${ms(median(slow))}, slowest ${ms(Math.max(...slow))}`);
  // A panel action: a click on the panel's empty margin, hit-tested and drawn again.
  const open = await request(studio, { method: 'POST', path: '/api/panel/open', headers, body: '{"item": 3}' });
  if (open.status !== 200) throw new Error(`the panel did not open (${open.status}): ${JSON.stringify(open.body)}`);
  const act = (x, y) => request(studio, { method: 'POST', path: '/api/panel/act', headers, body: JSON.stringify({ type: 'click', x, y }) });
  const actions = await timed(100, () => act(3, 30));
  const cancel = open.body.panel.controls.find((c) => c.name === 'cancel').rect;
  await act(cancel.x + 5, cancel.y + 5);

  console.log(`studio: one panel action (hit test, the module, the panel drawn, PNG) ${ms(median(actions))}`);
  if (process.env.LARGE !== '0') await largeScene();
} finally {
  await browser?.close();
  await studio.stop();
  fs.rmSync(dir, { recursive: true, force: true });
}
