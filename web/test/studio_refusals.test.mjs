// The module's refusals in the studio show as its boxes (a put frame taken),
// an eleventh event is not added, and a file request opens the page's dialog.
// The studio runs on the example as an edit left it (events put at 10, 25, 80).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { strips } from './viewer_page.mjs';
import { describe, test } from 'node:test';
import { clickControl, clickRow, dismissBox, editScript, modelShown, openPanelOf, press, settled, studioForTests, typeInto } from './studio_person.mjs';

describe("the module's refusals in the studio", () => {
  const session = studioForTests({ editedBy: editScript });

  test("the module's refusals show as its boxes (a put frame taken), an eleventh event is not added, a file request opens a dialog", async () => {
    const { dir, page, problems } = session;
    await openPanelOf(page, 'Follower');
    await clickRow(page, 1);
    await press(page, 'Edit Event');
    await clickControl(page, 'Add Event');
    assert.deepEqual(await dismissBox(page), { kind: 'info', text: "can't add event same put frame." });

    // Seven more make ten; the module then adds nothing, and says nothing.
    for (const put of [100, 110, 120, 130, 140, 150, 160]) {
      await typeInto(page, 'Put frame', String(put));
      await press(page, 'Add Event');
    }
    await typeInto(page, 'Put frame', '170');
    await press(page, 'Add Event');
    assert.equal(await page.locator('.studio-dialog').count(), 0);
    const lines = await page.evaluate(() => window.vestrowStudio.panel.panel.lines);
    assert.match(lines, /set Put frame = 170\npress Add Event\n$/);

    // The module's Save button asks for a file: the page's dialog names it.
    await clickControl(page, 'Save');
    const dialog = page.locator('.studio-dialog', { hasText: 'File' });
    await dialog.waitFor();
    await dialog.locator('input').fill('ten.evl');
    await dialog.locator('button', { hasText: 'OK' }).click();
    await settled(page);
    assert.ok(fs.existsSync(path.join(dir, 'ten.evl')), 'the event list was saved where the dialog said');
    assert.match(await page.evaluate(() => window.vestrowStudio.panel.panel.lines), /\nfile ten\.evl\npress Save\n$/);

    await clickControl(page, 'ok');
    await modelShown(page);
    const froms = (await strips(page, 'Follower')).map((s) => Number(s.from));
    assert.deepEqual(froms, [10, 25, 80, 100, 110, 120, 130, 140, 150, 160]);
    // Copy as script shows the session just closed, as a script.
    await page.locator('button', { hasText: 'Copy as script' }).click();
    const text = await page.locator('textarea.script-text').inputValue();
    assert.match(text, /^click y 50\npress Edit Event\npress Add Event\n/m);
    assert.match(text, /\nok\n$/);
    assert.equal(text, fs.readFileSync(path.join(dir, 'recorded.panel'), 'utf8'));
    await page.locator('.studio-dialog button', { hasText: 'Close' }).click();
    assert.deepEqual(problems, []);
  });
});
