// Save beside other programs: a change another program makes to the scene's
// file is never dropped (the page is told at once, Save refuses, and reload,
// save as and overwrite each do what they say), Save as asks before replacing
// a file, a FIFO is refused rather than written, and SIGTERM always ends the
// studio. Editing passes between pages as the token holder says.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { runHost, sceneCopy, sourceDir } from './support.mjs';
import { pageHeaders, request, startStudio } from './studio_server.mjs';

const example = path.join(sourceDir, 'examples/arm-follow.lws');
// What another program does to the scene: an event at put frame 120.
const otherEdit = ['click row 0', 'press Edit Event', 'set Put frame = 120', 'press Add Event', 'ok', ''].join('\n');

async function waitFor(what, check, limit = 10_000) {
  const until = Date.now() + limit;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > until) assert.fail(`${what} did not happen`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

function putFrames(dir, scene) {
  return [...runHost(['inspect', scene], dir).matchAll(/^\s+\d+\s+(\d+)\s+\d+\s+\d+\s/gm)].map((m) => Number(m[1]));
}

describe('Save beside other programs', () => {
  let dir;
  let scene;
  let studio;
  let editor;
  const post = (apiPath, body = {}) =>
    request(studio, { method: 'POST', path: apiPath, headers: pageHeaders(studio, editor), body: JSON.stringify(body) });
  const state = () => request(studio, { path: '/api/state', headers: pageHeaders(studio, editor) }).then((a) => a.body);

  // The studio's own edit: the follower's first event moved to put frame 25, OK'd.
  async function editInStudio() {
    const open = await post('/api/panel/open', { item: 3 });
    assert.equal(open.status, 200);
    const at = (name) => {
      const c = open.body.panel.controls.find((entry) => entry.name === name);
      const r = c.rect ?? c;
      return { x: r.x + 5, y: r.y + Math.floor(r.h / 2) };
    };
    assert.equal((await post('/api/panel/act', { type: 'click', x: 40, y: 2 + 20 + 10 + 28 })).status, 200);
    assert.equal((await post('/api/panel/act', { type: 'click', ...at('Edit Event') })).status, 200);
    assert.equal((await post('/api/panel/act', { type: 'type', ...at('Put frame'), x: at('Put frame').x + 20, text: '25' })).status, 200);
    assert.equal((await post('/api/panel/act', { type: 'click', ...at('Add Event') })).status, 200);
    assert.equal((await post('/api/panel/act', { type: 'click', ...at('ok') })).body.closed, 'ok');
  }

  before(async () => {
    dir = fs.mkdtempSync(path.join(process.env.TMPDIR ?? '/tmp', 'vestrow-studio-save-'));
    scene = sceneCopy(example, dir);
    fs.writeFileSync(path.join(dir, 'ext.panel'), otherEdit);
    studio = await startStudio([scene], dir);
    editor = (await request(studio, { method: 'POST', path: '/api/claim', headers: pageHeaders(studio), body: '{}' })).body.editor;
  });
  after(async () => {
    if (studio) await studio.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  test("another program's change is shown at once and Save refuses it until told", async () => {
    await editInStudio();
    assert.equal((await state()).unsaved, true);
    assert.equal((await state()).disk.changed, false);
    runHost(['panel', scene, '--item', 'Follower', '--script', 'ext.panel', '--out', scene], dir);
    await waitFor('the change shown', async () => (await state()).disk.changed);
    const refused = await post('/api/save');
    assert.equal(refused.status, 409);
    assert.equal(refused.body.conflict, true);
    assert.ok(putFrames(dir, scene).includes(120), 'the other program\u2019s event is still there');

    // Save as another file keeps both.
    const aside = await post('/api/save', { path: 'aside.lws' });
    assert.equal(aside.status, 200);
    assert.ok(putFrames(dir, 'aside.lws').includes(25));
    assert.ok(putFrames(dir, scene).includes(120));
    // Save as onto a file that exists asks first.
    const exists = await post('/api/save', { path: scene });
    assert.equal(exists.status, 409);
    assert.equal(exists.body.exists, true);
    assert.ok(putFrames(dir, scene).includes(120));
  });

  test('reload takes the file as it is; overwrite after a change replaces it', async () => {
    // Saving went to aside.lws: back to the scene, which is replaced once asked.
    assert.equal((await post('/api/save', { path: scene, replace: true })).status, 200);
    assert.deepEqual(putFrames(dir, scene), putFrames(dir, 'aside.lws'));
    runHost(['panel', scene, '--item', 'Follower', '--script', 'ext.panel', '--out', scene], dir);
    await waitFor('the change shown', async () => (await state()).disk.changed);
    const shown = (await state()).modelVersion;
    const reloaded = await post('/api/reload');
    assert.equal(reloaded.status, 200);
    const now = await state();
    assert.equal(now.disk.changed, false);
    assert.equal(now.unsaved, false);
    assert.ok(now.modelVersion > shown, 'the page is given the scene read again');
    assert.ok(putFrames(dir, scene).includes(120));

    await editInStudio();
    fs.appendFileSync(path.join(dir, scene), '\n');
    await waitFor('the change shown', async () => (await state()).disk.changed);
    assert.equal((await post('/api/save')).status, 409);
    assert.equal((await post('/api/save', { overwrite: true })).status, 200);
    assert.equal((await state()).disk.changed, false);
    // A file touched, its bytes the same, has not changed.
    const file = path.join(dir, scene);
    fs.utimesSync(file, new Date(), new Date(Date.now() + 5000));
    await new Promise((resolve) => setTimeout(resolve, 600));
    assert.equal((await state()).disk.changed, false);
  });

  test('editing passes to the token holder at once when asked, and back when the editing page goes', async () => {
    const other = await request(studio, { method: 'POST', path: '/api/claim', headers: pageHeaders(studio), body: '{}' });
    assert.equal(other.body.role, 'watcher');
    const taken = await request(studio, { method: 'POST', path: '/api/claim', headers: pageHeaders(studio), body: '{"takeOver": true}' });
    assert.equal(taken.body.role, 'editor');
    assert.equal((await post('/api/save')).status, 403, 'the page taken over from only watches');
    const released = await request(studio, { method: 'POST', path: '/api/release', headers: pageHeaders(studio, taken.body.editor), body: '{}' });
    assert.equal(released.body.role, 'free');
    editor = (await request(studio, { method: 'POST', path: '/api/claim', headers: pageHeaders(studio), body: '{}' })).body.editor;
    assert.ok(editor);
  });

  test('Save as onto a FIFO is refused, the studio goes on, and SIGTERM ends it', async () => {
    execFileSync('mkfifo', [path.join(dir, 'pipe.lws')]);
    const fifo = await post('/api/save', { path: 'pipe.lws', replace: true });
    assert.equal(fifo.status, 409);
    assert.match(fifo.body.error, /not a regular file/);
    assert.equal((await post('/api/save', { path: 'after.lws' })).status, 200);
    studio.child.kill('SIGTERM');
    const { code, signal } = await studio.exited;
    assert.ok(code !== null || signal === 'SIGTERM', `ended: ${code} ${signal}`);
    studio = null;
  });

  test("SIGTERM ends the studio even while the module's own Save writes to a FIFO nobody reads", async () => {
    const stuck = await startStudio([scene], dir);
    const headers = pageHeaders(stuck, (await request(stuck, { method: 'POST', path: '/api/claim', headers: pageHeaders(stuck), body: '{}' })).body.editor);
    const open = await request(stuck, { method: 'POST', path: '/api/panel/open', headers, body: '{"item": 3}' });
    const save = open.body.panel.controls.find((c) => c.name === 'Save');
    const asked = await request(stuck, { method: 'POST', path: '/api/panel/act', headers, body: JSON.stringify({ type: 'click', x: save.x + 5, y: save.y + 5 }) });
    assert.ok(asked.body.fileDialog, 'the module asks for a file');
    execFileSync('mkfifo', [path.join(dir, 'pipe.evl')]);
    // The module opens the FIFO on the host thread and waits there for a reader.
    request(stuck, { method: 'POST', path: '/api/file', headers, body: '{"path": "pipe.evl"}' }).catch(() => {});
    await new Promise((resolve) => setTimeout(resolve, 500));
    const asking = Date.now();
    stuck.child.kill('SIGTERM');
    const { signal } = await stuck.exited;
    assert.equal(signal, 'SIGTERM');
    assert.ok(Date.now() - asking < 30_000, 'ended after its grace, not when the FIFO is read');
    assert.match(stuck.output().stderr, /ending now/);
  });
});
