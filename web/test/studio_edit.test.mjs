// The studio on the example, operated as a person does: an edit made in the
// follower's panel moves the lane and the motion as the same edit made by a
// script does, and the recorded script replays to the same scene.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { runHost } from './support.mjs';
import { csvRows, readout, sameValue, scrubTo, strips } from './viewer_page.mjs';
import { describe, test } from 'node:test';
import { clickControl, clickRow, editScript, modelShown, openPanelOf, openStudio, press, studioForTests, typeInto } from './studio_person.mjs';

describe('an edit in the studio', () => {
  const session = studioForTests();

  test('a person edits the follower in its panel; the lane and the motion follow', async () => {
    const { dir, page, problems } = session;
    assert.equal(await page.evaluate(() => window.vestrowStudio.ready), true);
    assert.equal((await strips(page, 'Follower')).length, 2);
    const watcher = await openStudio(session.browser, session.studio);
    assert.match(await watcher.page.locator('.studio-status').textContent(), /watching/);

    await openPanelOf(page, 'Follower');
    await clickRow(page, 0);
    await press(page, 'Edit Event');
    await typeInto(page, 'Put frame', '25');
    await press(page, 'Add Event');
    // The page that watches shows the panel's picture as the editor's shows it
    // (the editor's from its action's answer; the state names the picture and
    // the watcher fetches it).
    const shown = await page.evaluate(() => window.vestrowStudio.panel.panel.version);
    for (const p of [page, watcher.page]) {
      await p.waitForFunction((version) => {
        const image = document.querySelector('.panel-shade:not([hidden]) .panel-picture canvas');
        return image?.dataset.pictureVersion === String(version);
      }, shown);
    }
    const picture = (p) => p.locator('.panel-picture canvas').screenshot();
    assert.ok((await picture(watcher.page)).equals(await picture(page)), "the watcher's picture is the editor's");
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
    const { dir } = session;
    const recorded = fs.readFileSync(path.join(dir, 'recorded.panel'), 'utf8');
    const actions = recorded.split('\n').filter((line) => line && !line.startsWith('#'));
    assert.deepEqual(actions, editScript.trim().replace('click row 0', 'click y 30').split('\n'));
    runHost(['panel', 'original.lws', '--item', 'Follower', '--script', 'recorded.panel', '--out', 'replayed.lws'], dir);
    assert.ok(fs.readFileSync(path.join(dir, 'replayed.lws')).equals(fs.readFileSync(path.join(dir, 'scripted.lws'))));
  });
});
