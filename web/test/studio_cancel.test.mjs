// Cancel in the studio's panel leaves the list as it was before the panel opened.
import assert from 'node:assert/strict';
import { strips } from './viewer_page.mjs';
import { describe, test } from 'node:test';
import { clickControl, clickRow, modelShown, openPanelOf, press, studioForTests } from './studio_person.mjs';

describe('Cancel in the studio', () => {
  const session = studioForTests();

  test('Cancel closes the panel with the list as it was before it opened', async () => {
    const { page, problems } = session;
    const statusBefore = await page.locator('.studio-status').textContent();
    await openPanelOf(page, 'Follower');
    // A control without a label of its own goes by its kind and place, as the example script names it.
    await press(page, 'toggle button 1');
    assert.equal(await page.evaluate(() => window.vestrowStudio.panel.panel.lines), 'press toggle button 1\n');
    await clickRow(page, 0);
    await press(page, 'Del Event');
    await press(page, 'Del Event');
    // While the panel is open the lane shows what the instance holds: an event
    // fewer (the second Del finds no row chosen).
    await page.waitForFunction(() => document.querySelectorAll('.lane[data-item="Follower"] .strip').length === 1);
    await clickControl(page, 'cancel');
    await modelShown(page);
    const froms = (await strips(page, 'Follower')).map((s) => Number(s.from));
    assert.deepEqual(froms, [10, 80]);
    assert.equal(await page.locator('.studio-status').textContent(), statusBefore, 'nothing to save after Cancel');
    assert.deepEqual(problems, []);
  });
});
