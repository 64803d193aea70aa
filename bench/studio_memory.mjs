// The studio's peak memory on a scene, step by step, as a page works it: once
// it has published its page's model (loaded), over an edit (a driven item's
// panel opened, Add Event pressed, OK; until the answer, which comes once the
// new model is published) and over a Save to a new file. Each step's peak is
// the largest resident set (VmHWM in /proc) from the step's start, the mark
// set back to the resident set then (clear_refs); `whole` is the peak over
// the run, the page's first fetch of the model too.
// Prints one line: the peaks in KB (load, edit, save, whole), then the
// seconds each step took (to the model published, the edit, the Save).
//   node bench/studio_memory.mjs HOST SCENE [STUDIO ARGUMENTS...]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [host, scene, ...args] = process.argv.slice(2);
if (!host || !scene) {
  console.error('usage: node bench/studio_memory.mjs HOST SCENE [STUDIO ARGUMENTS...]');
  process.exit(2);
}
process.env.VESTROW_HOST = path.resolve(host);
const { modelAnswer, pageHeaders, request, startStudio } = await import(path.join(here, '../web/test/studio_server.mjs'));

const status = (pid) => fs.readFileSync(`/proc/${pid}/status`, 'utf8');
const highWater = (pid) => Number(status(pid).match(/^VmHWM:\s+(\d+)/m)[1]);

// The peak since the last mark; the mark set back to the resident set as it
// stands (clear_refs), and the peak of every step kept.
let whole = 0;
function peakOfStep(pid) {
  const peak = highWater(pid);
  whole = Math.max(whole, peak);
  fs.writeFileSync(`/proc/${pid}/clear_refs`, '5');
  return peak;
}

async function ask(studio, headers, pathName, body) {
  const answer = await request(studio, { method: 'POST', path: pathName, headers, body: JSON.stringify(body) });
  if (answer.status !== 200) throw new Error(`${pathName}: ${answer.status} ${JSON.stringify(answer.body)}`);
  return answer.body;
}

// The middle of the open panel's control named `name`.
function middleOf(panel, name) {
  const c = panel.controls.find((entry) => entry.name === name);
  if (!c) throw new Error(`the panel has no control ${name}`);
  const r = c.rect ?? c;
  return { x: Math.round(r.x + r.w / 2), y: Math.round(r.y + r.h / 2) };
}

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrow-studio-memory-'));
const started = performance.now();
const studio = await startStudio([path.resolve(scene), ...args], dir);
try {
  const published = (performance.now() - started) / 1000;
  const pid = studio.child.pid;
  const load = peakOfStep(pid);
  const headers = pageHeaders(studio, (await ask(studio, pageHeaders(studio), '/api/claim', {})).editor);
  // As a page does, the model first; its scene document names the items, and
  // the first driven one is edited.
  const item = await firstDriven(studio, headers);

  peakOfStep(pid);
  const editStart = performance.now();
  let { panel } = await ask(studio, headers, '/api/panel/open', { item });
  ({ panel } = await ask(studio, headers, '/api/panel/act', { type: 'click', ...middleOf(panel, 'Add Event') }));
  const closed = await ask(studio, headers, '/api/panel/act', { type: 'click', ...middleOf(panel, 'ok') });
  if (closed.closed !== 'ok') throw new Error(`OK did not close the panel: ${JSON.stringify(closed)}`);
  const edit = peakOfStep(pid);
  const edited = (performance.now() - editStart) / 1000;

  const saveStart = performance.now();
  await ask(studio, headers, '/api/save', { path: path.join(dir, 'saved.lws') });
  const save = peakOfStep(pid);
  const saved = (performance.now() - saveStart) / 1000;
  console.log([load, edit, save, whole, published.toFixed(2), edited.toFixed(2), saved.toFixed(2)].join(' '));
} finally {
  await studio.stop();
  fs.rmSync(dir, { recursive: true, force: true });
}

// The model's index of the first driven item, from the scene document.
async function firstDriven(studio, headers) {
  const answer = await modelAnswer(studio, { headers });
  const document = JSON.parse(answer.part(answer.header.scene).toString('utf8'));
  const index = document.items.findIndex((entry) => entry.driven);
  if (index < 0) throw new Error('the scene has no driven item');
  return index;
}
