// The studio under load, on the example: how long the page's own requests take
// on their own and while 300 connections at once send requests it refuses, and
// how long one panel action (a click, hit-tested, done by the module, the panel
// drawn again) takes from the page's side. Medians of REPETITIONS rounds
// (default 5) of 200 requests each; the ratio under load to alone.
//   node bench/studio_load.mjs [BUILD_DIR]     (make bench runs it)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, '..');
const build = path.resolve(process.argv[2] ?? path.join(source, 'build/native'));
process.env.VESTROW_HOST = path.join(build, 'vestrow-host');
const { pageHeaders, request, startStudio } = await import(path.join(source, 'web/test/studio_server.mjs'));

const repetitions = Number(process.env.REPETITIONS ?? 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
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

try {
  const editor = (await request(studio, { method: 'POST', path: '/api/claim', headers: pageHeaders(studio), body: '{}' })).body.editor;
  const headers = pageHeaders(studio, editor);
  const state = () => request(studio, { path: '/api/state', headers });
  const alone = [];
  const loaded = [];
  let refusedPerSecond = [];
  for (let r = 0; r < repetitions; r++) {
    alone.push(median(await timed(200, state)));
    const load = flood();
    const t0 = performance.now();
    loaded.push(median(await timed(200, state)));
    const sent = await load.stop();
    refusedPerSecond.push(sent / ((performance.now() - t0) / 1000));
  }
  // A panel action: a click on the panel's empty margin, hit-tested and drawn again.
  const open = await request(studio, { method: 'POST', path: '/api/panel/open', headers, body: '{"item": 3}' });
  const act = (x, y) => request(studio, { method: 'POST', path: '/api/panel/act', headers, body: JSON.stringify({ type: 'click', x, y }) });
  const actions = await timed(100, () => act(3, 30));
  const cancel = open.body.panel.controls.find((c) => c.name === 'cancel').rect;
  await act(cancel.x + 5, cancel.y + 5);

  const ms = (v) => `${v.toFixed(3)} ms`;
  const stateAlone = median(alone);
  const stateLoaded = median(loaded);
  console.log(`studio: state request alone ${ms(stateAlone)}, under 300 refused connections at once ${ms(stateLoaded)} (x${(stateLoaded / stateAlone).toFixed(1)})`);
  console.log(`studio: refused requests answered under that load ${Math.round(median(refusedPerSecond))} per second`);
  console.log(`studio: one panel action (hit test, the module, the panel drawn, PNG) ${ms(median(actions))}`);
} finally {
  await studio.stop();
  fs.rmSync(dir, { recursive: true, force: true });
}
