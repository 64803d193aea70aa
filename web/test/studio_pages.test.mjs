// Pages that die, pages that multiply, and a person's habits: a file request
// left open by a browser that was killed is shown again to the page that
// takes editing over; Quit stays reachable over the panel and its dialogs; a
// duplicated tab watches; Escape cancels the panel, Ctrl+S saves, Ctrl+Z and
// Ctrl+Shift+Z undo and redo an OK; another program's change to the file and
// a first Ctrl-C are shown in the page; the readout is readable and copies in
// full; a long item name neither widens the page past 1400 px nor hides Quit.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launch, launchKillable, watchProblems } from './browser.mjs';
import { sourceDir } from './support.mjs';
import { startStudio } from './studio_server.mjs';

const example = path.join(sourceDir, 'examples/arm-follow.lws');

async function openStudio(browser, studio) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  const problems = watchProblems(page, (url) => url.startsWith(`http://127.0.0.1:${studio.port}/`));
  await page.goto(studio.url);
  await page.waitForFunction(() => window.vestrowStudio?.ready === true, null, { timeout: 60_000 });
  return { page, problems };
}

async function clickControl(page, name) {
  const rect = await page.evaluate((wanted) => {
    const c = window.vestrowStudio.panel.panel.controls.find((entry) => entry.name === wanted);
    return c.rect ?? { x: c.x, y: c.y, w: c.w, h: c.h };
  }, name);
  const image = await page.locator('.panel-picture canvas').boundingBox();
  await page.mouse.click(image.x + rect.x + rect.w / 2, image.y + rect.y + rect.h / 2);
}

async function openPanelOf(page, item) {
  await page.locator('ul.items li', { hasText: item }).click();
  await page.locator('button', { hasText: 'Open panel of' }).click();
  await page.locator('.panel-shade:not([hidden]) .panel-picture canvas').waitFor();
  await page.waitForFunction(() => !window.vestrowStudio.panel.busy);
}

// The example with its follower under a name far longer than the header.
const longName = 'Follower_whose_name_goes_on_and_on_past_anything_a_header_can_hold';

describe('studio pages that die and a person at the keys', () => {
  let dir;
  let studio;
  let browser;
  before(async () => {
    dir = fs.mkdtempSync(path.join(process.env.TMPDIR ?? '/tmp', 'vestrow-studio-pages-'));
    fs.writeFileSync(path.join(dir, 'arm-follow.lws'), fs.readFileSync(example, 'utf8').replaceAll('Follower', longName));
    studio = await startStudio(['arm-follow.lws'], dir);
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    if (studio) await studio.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  test("a file request open in a killed browser is the next editor's to answer; Quit stays reachable", async () => {
    const doomed = await launchKillable();
    const first = await openStudio(doomed.browser, studio);
    await openPanelOf(first.page, longName);
    await clickControl(first.page, 'Save');
    await first.page.locator('.studio-dialog', { hasText: 'File' }).waitFor();
    doomed.kill();

    const { page, problems } = await openStudio(browser, studio);
    assert.match(await page.locator('.studio-status').textContent(), /watching/);
    await page.locator('button', { hasText: 'Edit here' }).click();
    await page.locator('.studio-dialog', { hasText: 'Take editing over?' }).locator('button', { hasText: 'Edit here' }).click();
    // The module still waits for its file: the dialog is shown again.
    const dialog = page.locator('.studio-dialog', { hasText: 'File' });
    await dialog.waitFor();
    // Quit is above the panel and the dialog.
    const quit = page.locator('button.studio-quit');
    assert.equal(await quit.isEnabled(), true);
    const box = await quit.boundingBox();
    assert.equal(await page.evaluate(({ x, y }) => document.elementFromPoint(x, y)?.classList.contains('studio-quit'), { x: box.x + box.width / 2, y: box.y + box.height / 2 }), true);
    await dialog.locator('input').fill('kept.evl');
    await dialog.locator('button', { hasText: 'OK' }).click();
    await page.waitForFunction(
      () => /(^|\n)file kept\.evl\npress Save\n$/.test(window.vestrowStudio.panel.panel?.lines ?? '') && !window.vestrowStudio.panel.busy && !document.querySelector('.dialog-shade'),
    );
    assert.ok(fs.existsSync(path.join(dir, 'kept.evl')), 'the event list was saved where the new page said');
    // Escape cancels the panel.
    await page.locator('.panel-window').focus();
    await page.keyboard.press('Escape');
    await page.locator('.panel-shade').waitFor({ state: 'hidden' });

    // A duplicated tab (window.open from the editor) watches.
    const [copy] = await Promise.all([page.context().waitForEvent('page'), page.evaluate(() => window.open(location.href))]);
    await copy.waitForFunction(() => window.vestrowStudio?.ready === true, null, { timeout: 60_000 });
    assert.match(await copy.locator('.studio-status').textContent(), /watching/);
    assert.doesNotMatch(await page.locator('.studio-status').textContent(), /watching/);
    await copy.close();
    await page.close();
    assert.deepEqual(problems, []);
  });

  test("a closed editing page leaves editing at once; Ctrl+S saves; the file's change and a first Ctrl-C show", async () => {
    const { page, problems } = await openStudio(browser, studio);
    assert.doesNotMatch(await page.locator('.studio-status').textContent(), /watching/, 'the page closed before let editing go');
    // Ctrl+S saves (nothing changed: the file is written as it is).
    await page.keyboard.press('Control+s');
    await page.waitForFunction(() => /^saved/.test(document.querySelector('.studio-status').textContent) && /saved/.test(document.querySelector('.studio-status').title));
    fs.appendFileSync(path.join(dir, 'arm-follow.lws'), '\n');
    await page.locator('.studio-banner', { hasText: 'changed on disk' }).waitFor();
    assert.equal(await page.locator('.studio-banner button', { hasText: 'Reload from disk' }).count(), 1);
    await page.locator('.studio-banner button', { hasText: 'Reload from disk' }).click();
    await page.locator('.studio-banner').waitFor({ state: 'hidden' });

    // An edit, then a first Ctrl-C: the page says so.
    await openPanelOf(page, longName);
    await clickControl(page, 'toggle button 1');
    await page.waitForFunction(() => !window.vestrowStudio.panel.busy);
    studio.child.kill('SIGINT');
    await page.locator('.studio-banner', { hasText: 'Ctrl-C' }).waitFor();
    await clickControl(page, 'cancel');
    await page.locator('.panel-shade').waitFor({ state: 'hidden' });
    await page.close();
    assert.deepEqual(problems, []);
  });

  test('Ctrl+Z and Ctrl+Shift+Z undo and redo an OK; the readout reads; the page fits 1400 px', async () => {
    const { page, problems } = await openStudio(browser, studio);
    const strips = () => page.locator(`.lane[data-item="${longName}"] .strip`).count();
    await openPanelOf(page, longName);
    // Each click taken, its action done, before the next: a click while one is
    // on its way is dropped, as a person's would be.
    const done = async (count) => {
      await page.locator('.panel-note').filter({ hasText: `${count} action${count === 1 ? '' : 's'} done` }).waitFor();
      await page.waitForFunction(() => !window.vestrowStudio.panel.busy);
    };
    await clickControl(page, 'Del Event');
    await done(1);
    // No row chosen: pick the first, then delete it.
    const area = await page.evaluate(() => window.vestrowStudio.panel.panel.controls.find((c) => c.kind === 'area'));
    const image = await page.locator('.panel-picture canvas').boundingBox();
    await page.mouse.click(image.x + area.x + 40, image.y + area.y + 32);
    await done(2);
    await clickControl(page, 'Del Event');
    await done(3);
    await clickControl(page, 'ok');
    await page.locator('.panel-shade').waitFor({ state: 'hidden' });
    await page.waitForFunction((name) => document.querySelectorAll(`.lane[data-item="${name}"] .strip`).length === 1, longName);
    await page.keyboard.press('Control+z');
    await page.waitForFunction((name) => document.querySelectorAll(`.lane[data-item="${name}"] .strip`).length === 2, longName);
    await page.keyboard.press('Control+Shift+z');
    await page.waitForFunction((name) => document.querySelectorAll(`.lane[data-item="${name}"] .strip`).length === 1, longName);
    assert.equal(await strips(), 1);
    await page.keyboard.press('Control+z');
    await page.waitForFunction(() => !window.vestrowStudio.studio.state.unsaved && !window.vestrowStudio.studio.state.canUndo);

    // Seven digits shown, every digit in the title and in a copy.
    await page.locator('#scrub').evaluate((slider) => {
      slider.value = 37;
      slider.dispatchEvent(new Event('input', { bubbles: true }));
    });
    const cell = page.locator('td.value[data-channel="X"]');
    const full = await cell.getAttribute('data-value');
    assert.equal(await cell.getAttribute('title'), full);
    assert.equal(await cell.textContent(), String(Number(Number(full).toPrecision(7))));
    assert.ok((await cell.textContent()).replace(/[-.]/g, '').length <= 8, await cell.textContent());
    const copied = await page.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(document.querySelector('table.readout'));
      document.getSelection().removeAllRanges();
      document.getSelection().addRange(range);
      let text = '';
      const listener = (event) => (text = event.clipboardData.getData('text/plain'));
      document.addEventListener('copy', listener);
      const data = new DataTransfer();
      document.dispatchEvent(new ClipboardEvent('copy', { clipboardData: data, bubbles: true, cancelable: true }));
      document.removeEventListener('copy', listener);
      return text;
    });
    assert.match(copied, new RegExp(`^X\t${full.replace(/[.+-]/g, '\\$&')}$`, 'm'));

    // 1400 px: nothing wider than the window, Quit inside it, for the editor and a watcher.
    const watcher = await openStudio(browser, studio);
    for (const p of [page, watcher.page]) {
      await p.locator('ul.items li', { hasText: longName }).click();
      assert.equal(await p.evaluate(() => document.documentElement.scrollWidth), 1400);
      const quit = await p.locator('button.studio-quit').boundingBox();
      assert.ok(quit.x + quit.width <= 1400, `Quit at ${quit.x}`);
    }
    await watcher.page.close();
    await page.close();
    assert.deepEqual(problems, []);
    assert.deepEqual(watcher.problems, []);
  });
});
