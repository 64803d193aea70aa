// The studio's Save keeps the rules every output keeps: a file made read-only
// is refused and kept, the module file is never a scene to save, and what a
// killed writer of the scene left beside it is removed, while a refused Save
// changes nothing.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { hostProgram, sceneCopy, sourceDir } from './support.mjs';
import { pageHeaders, request, startStudio } from './studio_server.mjs';

const example = path.join(sourceDir, 'examples/arm-follow.lws');

describe('the studio saves as every output is written', () => {
  let dir;
  let scene;
  let studio;
  let editor;
  const save = (body) =>
    request(studio, { method: 'POST', path: '/api/save', headers: pageHeaders(studio, editor), body: JSON.stringify(body) });

  before(async () => {
    dir = fs.mkdtempSync(path.join(process.env.TMPDIR ?? '/tmp', 'vestrow-studio-save-'));
    scene = sceneCopy(example, dir);
    studio = await startStudio([scene], dir);
    editor = (await request(studio, { method: 'POST', path: '/api/claim', headers: pageHeaders(studio), body: '{}' })).body.editor;
  });
  after(async () => {
    if (studio) await studio.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  test('Save as a read-only file is refused and the file kept', async () => {
    const readOnly = path.join(dir, 'ro.lws');
    fs.writeFileSync(readOnly, 'kept\n');
    fs.chmodSync(readOnly, 0o444);
    const answer = await save({ path: readOnly });
    assert.equal(answer.status, 409);
    assert.equal(answer.body.error, `${readOnly} is read-only: make it writable or name another file`);
    assert.equal(fs.readFileSync(readOnly, 'utf8'), 'kept\n');
  });

  test('Save as the module file is refused', async () => {
    const module = path.join(path.dirname(hostProgram()), 'vestrow.p');
    const before = fs.readFileSync(module);
    const answer = await save({ path: module });
    assert.equal(answer.status, 409);
    assert.equal(answer.body.error, `${module} is the module file: name another file`);
    assert.ok(fs.readFileSync(module).equals(before));
  });

  test('Save removes what a killed writer of the scene left, and nothing else', async () => {
    // A process that has ended, named as a writer names itself.
    const ended = spawnSync('true').pid;
    const space = [
      fs.readlinkSync('/proc/self/ns/pid').replace(/\D/g, ''),
      fs.readFileSync('/proc/sys/kernel/random/boot_id', 'utf8').replace(/[^0-9a-f]/g, ''),
    ].join('-');
    const left = `.${scene}.l${ended}-1-${space}.abcdefghijkl.tmp`;
    const other = `.${scene}.abcdefghijkl.tmp`;
    fs.writeFileSync(path.join(dir, left), 'half a scene');
    fs.writeFileSync(path.join(dir, other), 'no writer named');
    const answer = await save({ path: path.join(dir, scene) });
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
    const names = fs.readdirSync(dir);
    assert.ok(!names.includes(left), 'the killed writer\'s file is gone');
    assert.ok(names.includes(other), 'a file that names no writer stays');
    assert.ok(!names.some((name) => name.endsWith('.tmp') && name !== other));
  });
});
