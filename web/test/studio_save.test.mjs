// Save in the studio writes the scene that inspect reads with the new list,
// nothing reaches the file before it, reloading the editing page edits on, and
// quitting after Save asks nothing.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';
import { clickControl, clickRow, editScript, modelShown, openPanelOf, press, putFrames, studioForTests, typeInto } from './studio_person.mjs';
import { runHost } from './support.mjs';
import { strips } from './viewer_page.mjs';

describe('Save in the studio', () => {
  const session = studioForTests();

  test('Save writes the scene that inspect reads with the new list; quitting then asks nothing', async () => {
    const { dir, page, problems } = session;
    // The edit the script makes, made on the page.
    await openPanelOf(page, 'Follower');
    await clickRow(page, 0);
    await press(page, 'Edit Event');
    await typeInto(page, 'Put frame', '25');
    await press(page, 'Add Event');
    await clickControl(page, 'ok');
    await modelShown(page);
    const scene = session.scene;
    assert.ok(fs.readFileSync(path.join(dir, scene)).equals(fs.readFileSync(path.join(dir, 'original.lws'))), 'nothing written before Save');
    await page.locator('button', { hasText: /^Save$/ }).click();
    await page.waitForFunction(() => /^saved/.test(document.querySelector('.studio-status').textContent));
    // The scene saved is the original with the recorded script played on it,
    // which is the edit as a script says it.
    const recorded = fs.readFileSync(path.join(dir, 'recorded.panel'), 'utf8');
    assert.deepEqual(
      recorded.split('\n').filter((line) => line && !line.startsWith('#')),
      editScript.trim().replace('click row 0', 'click y 30').split('\n'),
    );
    runHost(['panel', 'original.lws', '--item', 'Follower', '--script', 'recorded.panel', '--out', 'replayed.lws'], dir);
    assert.ok(fs.readFileSync(path.join(dir, scene)).equals(fs.readFileSync(path.join(dir, 'replayed.lws'))));
    assert.deepEqual(putFrames(runHost(['inspect', scene], dir)), [10, 25, 80]);

    // Reloading the editing page edits on; it does not become a watcher.
    await page.reload();
    await page.waitForFunction(() => window.vestrowStudio?.ready === true);
    assert.doesNotMatch(await page.locator('.studio-status').textContent(), /watching/);
    assert.equal((await strips(page, 'Follower')).length, 3);

    await page.locator('button', { hasText: 'Quit' }).click();
    await page.locator('.studio-stopped').waitFor();
    const { code, stdout } = await session.studio.exited.then(() => session.studio.stop());
    session.studio = null;
    assert.equal(code, 0);
    assert.match(stdout, /saved arm-follow\.lws/);
    assert.deepEqual(problems, []);
  });
});
