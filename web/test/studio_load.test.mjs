// The studio under abuse: thousands of requests that are malformed, oversized,
// out of order, without the token, from another Host or Origin, or from a page
// that only watches, and hundreds at once. Each gets an error; the studio
// keeps serving, its scene and its model are as they were, and nothing reaches
// the scene's file.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { sceneCopy, sourceDir } from './support.mjs';
import { modelAnswer, pageHeaders, request, slowConnection, startStudio } from './studio_server.mjs';

const example = path.join(sourceDir, 'examples/arm-follow.lws');

// Bytes sent as they are on a connection of their own; resolves with the
// first line of the answer ('' when the server just closes).
function raw(studio, bytes) {
  return new Promise((resolve) => {
    const socket = net.connect(studio.port, '127.0.0.1');
    let answer = '';
    socket.setTimeout(10_000, () => socket.destroy());
    socket.on('data', (chunk) => {
      answer += chunk;
      if (answer.includes('\r\n')) socket.destroy();
    });
    socket.on('close', () => resolve(answer.split('\r\n')[0]));
    socket.on('error', () => resolve(''));
    socket.write(bytes);
  });
}

// Requests that must all be refused, each with the status it earns.
function refusals(studio, editor) {
  const token = studio.token;
  const wrongToken = token.replace(/./g, (c) => (c === '0' ? '1' : '0'));
  const json = pageHeaders(studio);
  const editing = pageHeaders(studio, editor);
  const post = (apiPath, body, headers = editing) => ({ method: 'POST', path: apiPath, headers, body });
  return [
    [403, { path: '/api/state' }],
    [403, { path: '/api/state', headers: { 'X-Vestrow-Token': wrongToken } }],
    [403, { path: '/api/state', headers: { 'X-Vestrow-Token': token.slice(1) } }],
    [403, { path: `/?token=${wrongToken}` }],
    [403, { path: '/api/model', headers: json, host: `evil.example:${studio.port}` }],
    [403, { path: '/api/model?since=1' }],
    [403, { path: '/api/model?since=1', headers: { 'X-Vestrow-Token': wrongToken } }],
    [403, { path: '/api/model?since=1', headers: json, host: `localhost.evil.example:${studio.port}` }],
    [403, { path: '/api/model?since=1', headers: { ...json, Origin: `http://evil.example:${studio.port}` } }],
    [400, { path: '/api/model?since=soon', headers: json }],
    [400, { path: '/api/model?since=-1', headers: json }],
    [400, { path: '/api/model?since=99999999999999999999', headers: json }],
    [403, { path: '/api/panel/picture?version=1' }],
    [403, { path: '/api/panel/picture?version=1', headers: { 'X-Vestrow-Token': wrongToken } }],
    [403, { path: '/api/panel/picture?version=1', headers: json, host: `evil.example:${studio.port}` }],
    [403, { path: '/api/panel/picture?version=1', headers: { ...json, Origin: `http://evil.example:${studio.port}` } }],
    [400, { path: '/api/panel/picture', headers: json }],
    [400, { path: '/api/panel/picture?version=soon', headers: json }],
    [400, { path: '/api/panel/picture?version=99999999999', headers: json }],
    [404, { path: '/api/panel/picture?version=1', headers: json }],
    [404, { path: '/api/panel/picture?version=0', headers: json }],
    [403, { path: '/api/state', headers: json, host: `127.0.0.1:${studio.port + 1}` }],
    [403, { path: '/api/state', headers: { ...json, Origin: 'http://evil.example' } }],
    [403, post('/api/save', '{}', { ...editing, Origin: `http://localhost.evil.example:${studio.port}` })],
    [415, post('/api/save', '{}', { ...editing, 'Content-Type': 'text/plain' })],
    [400, post('/api/save', '{"path": ')],
    [400, post('/api/panel/open', '[1, 2]')],
    [400, post('/api/panel/open', '{"item": -1}')],
    [400, post('/api/panel/open', '{"item": "Follower"}')],
    [400, post('/api/panel/open', '{"item": 1e300}')],
    [400, post('/api/panel/open', '{"item": 3, "frame": 100000}')],
    [400, post('/api/save', '{"path": 5}')],
    [400, post('/api/save', '{"path": ""}')],
    [400, post('/api/save', '{"path": "-"}')],
    [400, post('/api/save', '{"path": "a\\nb"}')],
    [409, post('/api/panel/act', '{"type": "click", "x": 10, "y": 10}')],
    [409, post('/api/file', '{"path": "/tmp/x.evl"}')],
    [403, post('/api/save', '{}', json)],
    [403, post('/api/quit', '{"discard": true}', json)],
    [403, post('/api/save', '{}', pageHeaders(studio, 'f'.repeat(32)))],
    [413, post('/api/save', JSON.stringify({ path: 'x'.repeat(100_000) }))],
    [404, { path: '/api/nothing', headers: json }],
    [404, { method: 'DELETE', path: '/api/state', headers: json }],
    [400, { path: '/api/wait?since=soon', headers: json }],
    [400, { path: '/api/wait?since=-1', headers: json }],
  ];
}

// The open panel's answer carries its picture; the state names it by version,
// and any page with the token fetches it by that version.
async function pictureByVersion(studio, open) {
  const { panel } = (await request(studio, { path: '/api/state', headers: pageHeaders(studio) })).body;
  assert.equal(panel.version, open.body.panel.version);
  assert.equal(panel.png, undefined, 'the state carries no picture');
  const picture = (version, headers = pageHeaders(studio)) => fetch(`http://127.0.0.1:${studio.port}/api/panel/picture?version=${version}`, { headers });
  const fetched = await picture(panel.version);
  assert.equal(fetched.status, 200);
  assert.equal(fetched.headers.get('content-type'), 'image/png');
  assert.ok(Buffer.from(await fetched.arrayBuffer()).equals(Buffer.from(open.body.panel.png, 'base64')));
  assert.equal((await picture(panel.version, {})).status, 403);
  assert.equal((await picture(panel.version + 1)).status, 404, 'a version not drawn yet');
}

describe('the studio under abuse', () => {
  let dir;
  let scene;
  let studio;
  let editor;
  let model;
  before(async () => {
    dir = fs.mkdtempSync(path.join(process.env.TMPDIR ?? '/tmp', 'vestrow-studio-load-'));
    scene = sceneCopy(example, dir);
    studio = await startStudio([scene], dir);
    editor = (await request(studio, { method: 'POST', path: '/api/claim', headers: pageHeaders(studio), body: '{}' })).body.editor;
    model = (await modelAnswer(studio)).bytes;
  });
  after(async () => {
    if (studio) await studio.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  async function unchanged() {
    const state = await request(studio, { path: '/api/state', headers: pageHeaders(studio, editor) });
    assert.equal(state.status, 200);
    assert.equal(state.body.unsaved, false);
    assert.equal(state.body.panel, null);
    assert.equal(state.body.modelVersion, 1);
    assert.ok((await modelAnswer(studio)).bytes.equals(model));
    assert.ok(fs.readFileSync(path.join(dir, scene)).equals(fs.readFileSync(example)));
  }

  test('a few thousand refused requests, one after another, change nothing', async () => {
    assert.ok(editor, 'the first page edits');
    const cases = refusals(studio, editor);
    let sent = 0;
    for (let round = 0; round < 80; round++) {
      for (const [status, options] of cases) {
        const answer = await request(studio, options);
        assert.equal(answer.status, status, `${options.method ?? 'GET'} ${options.path}: ${JSON.stringify(answer.body)}`);
        assert.ok(answer.body.error || typeof answer.body === 'string', 'a refusal says why');
        sent++;
      }
    }
    assert.ok(sent >= 2000);
    // Bytes that are no HTTP at all, and a header past any limit.
    for (const bytes of ['GARBAGE\r\n\r\n', 'GET / HTTP/9.9\r\n\r\n', `GET /api/state HTTP/1.1\r\nHost: x\r\nX: ${'y'.repeat(20_000)}\r\n\r\n`, '\x00\x01\x02\r\n\r\n']) {
      assert.match(await raw(studio, bytes), /^(HTTP\/1\.1 4\d\d|)/);
    }
    await unchanged();
  });

  test('actions out of order inside an open panel are refused and Cancel leaves the scene', async () => {
    const act = (body) => request(studio, { method: 'POST', path: '/api/panel/act', headers: pageHeaders(studio, editor), body });
    const open = await request(studio, { method: 'POST', path: '/api/panel/open', headers: pageHeaders(studio, editor), body: '{"item": 3}' });
    assert.equal(open.status, 200);
    await pictureByVersion(studio, open);
    const wrong = [
      [400, '{}'],
      [400, '{"type": "click"}'],
      [400, '{"type": "click", "x": "1", "y": 2}'],
      [400, '{"type": "click", "x": 1.5, "y": 2}'],
      [400, '{"type": "click", "x": 1, "y": 99999999}'],
      [400, '{"type": "jump", "x": 1, "y": 2}'],
      [409, '{"type": "type", "x": 150, "y": 256, "text": "3"}'],
      [400, '{"type": "type", "x": 130, "y": 116, "text": ""}'],
      [400, '{"type": "type", "x": 130, "y": 116, "text": "1\\nok"}'],
      [409, '{"type": "type", "x": 130, "y": 116, "text": "many"}'],
      [409, '{"type": "choose", "x": 130, "y": 116, "option": 0}'],
      [400, '{"type": "choose", "x": 390, "y": 151, "option": 99}'],
      [400, '{"type": "choose", "x": 390, "y": 151, "option": -1}'],
    ];
    for (let round = 0; round < 20; round++) {
      for (const [status, body] of wrong) assert.equal((await act(body)).status, status, body);
      assert.equal((await request(studio, { method: 'POST', path: '/api/save', headers: pageHeaders(studio, editor), body: '{}' })).status, 409);
      assert.equal((await request(studio, { method: 'POST', path: '/api/panel/open', headers: pageHeaders(studio, editor), body: '{"item": 3}' })).status, 409);
      assert.equal((await request(studio, { method: 'POST', path: '/api/file', headers: pageHeaders(studio, editor), body: '{"cancel": true}' })).status, 409);
    }
    const quit = await request(studio, { method: 'POST', path: '/api/quit', headers: pageHeaders(studio, editor), body: '{}' });
    assert.equal(quit.status, 409, 'quitting with a panel open asks first');
    const cancel = open.body.panel.controls.find((c) => c.name === 'cancel').rect;
    const closed = await act(JSON.stringify({ type: 'click', x: cancel.x + 5, y: cancel.y + 5 }));
    assert.deepEqual(closed.body, { closed: 'cancel', modelVersion: 1 });
    await unchanged();
  });

  test('500 connections that send a header line a second neither keep a request out nor stay open', async () => {
    const slow = [];
    let closedEarly = 0;
    const opened = Date.now();
    for (let i = 0; i < 500; i++) {
      slow.push(
        slowConnection(studio, () => {
          if (Date.now() - opened < 20_000) closedEarly++;
        }),
      );
    }
    await new Promise((resolve) => setTimeout(resolve, 1500));
    try {
      // Answered while they are open: not after they have gone.
      const answer = await Promise.race([
        request(studio, { path: '/api/state', headers: pageHeaders(studio, editor) }),
        new Promise((resolve) => setTimeout(() => resolve({ status: 'no answer while the slow connections were open' }), 15_000)),
      ]);
      assert.equal(answer.status, 200);
      // None finishes its request: each is closed at its request's deadline, or to make room.
      await new Promise((resolve) => setTimeout(resolve, 7000));
      assert.equal(closedEarly, 500, 'every slow connection is closed within its deadline');
    } finally {
      for (const socket of slow) socket.destroy();
    }
    await unchanged();
  });

  test('hundreds at once, good and bad mixed: every one answered, the studio keeps serving', async () => {
    const cases = refusals(studio, editor);
    const all = [];
    for (let i = 0; i < 400; i++) {
      if (i % 4 === 0) {
        all.push(request(studio, { path: '/api/state', headers: pageHeaders(studio) }).then((a) => assert.equal(a.status, 200)));
      } else {
        const [status, options] = cases[i % cases.length];
        all.push(
          request(studio, options).then(
            (a) => assert.equal(a.status, status, options.path),
            (error) => assert.fail(`${options.method ?? "GET"} ${options.path} ${JSON.stringify(options.headers)} ${String(options.body).length}: ${error.message}`),
          ),
        );
      }
    }
    await Promise.all(all);
    await unchanged();
    // And the page's own work goes on: a panel opens and closes.
    const open = await request(studio, { method: 'POST', path: '/api/panel/open', headers: pageHeaders(studio, editor), body: '{"item": 3}' });
    assert.equal(open.status, 200);
    await pictureByVersion(studio, open);
    const ok = open.body.panel.controls.find((c) => c.name === 'ok').rect;
    const closed = await request(studio, {
      method: 'POST',
      path: '/api/panel/act',
      headers: pageHeaders(studio, editor),
      body: JSON.stringify({ type: 'click', x: ok.x + 5, y: ok.y + 5 }),
    });
    assert.equal(closed.body.closed, 'ok');
    const state = await request(studio, { path: '/api/state', headers: pageHeaders(studio) });
    assert.equal(state.body.unsaved, false, 'OK on an unchanged list changes nothing');
    assert.equal(studio.child.exitCode, null);
  });
});
