// The viewer page of the example, opened from disk in headless Chromium as a
// person would open it: no console error, no request off the page; scrubbing
// shows what `bake --csv` says at that frame; the follower's lane holds its
// two events; the view changes where the follower moves and only there.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { Logger, NodeIO } from '@gltf-transform/core';
import { launch, openPage } from './browser.mjs';
import { runHost, sceneCopy, scratchDir, sourceDir } from './support.mjs';
import { csvRows, readout, sameValue, scrubTo, strips, viewColorAt } from './viewer_page.mjs';

const example = path.join(sourceDir, 'examples/arm-follow.lws');

describe('the viewer page of the example', () => {
  let browser;
  let page;
  let problems;
  let csv;
  before(async () => {
    const dir = fs.mkdtempSync(path.join(process.env.TMPDIR ?? '/tmp', 'vestrow-viewer-'));
    const name = sceneCopy(example, dir);
    runHost(['view', name, '--html', 'arm.html'], dir);
    runHost(['bake', name, '--csv', 'arm.csv'], dir);
    csv = csvRows(fs.readFileSync(path.join(dir, 'arm.csv'), 'utf8'), 'Follower');
    browser = await launch();
    ({ page, problems } = await openPage(browser, path.join(dir, 'arm.html')));
    fs.rmSync(dir, { recursive: true, force: true });
  });
  after(async () => {
    await browser?.close();
  });

  test('opens from disk with nothing asked of the network and no console error', async () => {
    assert.equal(await page.evaluate(() => window.vestrowViewer.ready), true);
    assert.deepEqual(problems, []);
  });

  test('the readout at a frame is what bake --csv says, at full precision', async () => {
    for (const frame of [0, 10, 23, 69, 70, 80, 137, 200]) {
      assert.equal(await scrubTo(page, frame), `frame ${frame}`);
      const shown = await readout(page);
      const row = csv.get(frame);
      for (const [channel, column] of [['X', 'x'], ['Y', 'y'], ['Z', 'z'], ['H', 'h_deg'], ['P', 'p_deg'], ['B', 'b_deg']]) {
        assert.ok(sameValue(shown[channel], row[column]), `frame ${frame} ${channel}: page ${shown[channel]}, CSV ${row[column]}`);
      }
    }
    // Full precision: the page prints the doubles, not float32 samples.
    await scrubTo(page, 30);
    const x = (await readout(page)).X;
    assert.ok(x.replace(/[-.]/g, '').length > 9, `X at frame 30 reads ${x}`);
    assert.notEqual(Number(x), Math.fround(Number(x)));
  });

  test("the follower's lane holds its two events, the driving one lit at each frame", async () => {
    assert.equal(await page.locator('.lane:not(.ruler)').count(), 1);
    const events = await strips(page, 'Follower');
    assert.deepEqual(
      events.map(({ event, text, from, to, never }) => ({ event, text, from, to, never })),
      [
        { event: 1, text: '1 Lower \u00D71', from: '10', to: '70', never: false },
        { event: 2, text: '2 Lower \u00D7\u22120.5', from: '80', to: '200', never: false },
      ],
    );
    for (const [frame, lit] of [[9, []], [10, [1]], [69, [1]], [70, []], [79, []], [80, [2]], [199, [2]], [200, []]]) {
      await scrubTo(page, frame);
      const active = (await strips(page, 'Follower')).filter((s) => s.active).map((s) => s.event);
      assert.deepEqual(active, lit, `frame ${frame}`);
    }
  });

  test('the view differs between two frames where the follower moves, and only then', async () => {
    const view = page.locator('.viewport');
    const shot = async (frame) => {
      await scrubTo(page, frame);
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      return view.screenshot();
    };
    const at20 = await shot(20);
    const at50 = await shot(50);
    const again = await shot(20);
    assert.ok(!at20.equals(at50), 'the follower moves between frames 20 and 50');
    assert.ok(at20.equals(again), 'the same frame draws the same');
  });

  test('keys step, play and pause; clicking an item selects it', async () => {
    await scrubTo(page, 40);
    await page.locator('body').click({ position: { x: 5, y: 5 } });
    await page.keyboard.press('ArrowRight');
    assert.equal(await page.locator('#frame-number').textContent(), 'frame 41');
    await page.keyboard.press('Shift+ArrowLeft');
    assert.equal(await page.locator('#frame-number').textContent(), 'frame 31');
    await page.keyboard.press(' ');
    await page.waitForFunction(() => document.querySelector('#frame-number').textContent !== 'frame 31');
    await page.keyboard.press(' ');
    const paused = await page.locator('#frame-number').textContent();
    await page.waitForTimeout(150);
    assert.equal(await page.locator('#frame-number').textContent(), paused);

    const [x, y] = await page.evaluate(() => window.vestrowViewer.screenPositionOf('Camera'));
    await page.mouse.click(x, y);
    assert.equal(await page.locator('aside h2').textContent(), 'Camera');
    await page.locator('.lane-name').click();
    assert.equal(await page.locator('aside h2').textContent(), 'Follower');
    assert.deepEqual(problems, []);
  });
});

test('events never active stand apart, with the warnings of inspect beside the lane', async (t) => {
  const dir = scratchDir(t);
  // The example with its second event made never active (end frame equal to
  // its start) and its first event's source misspelt.
  const text = fs
    .readFileSync(example, 'utf8')
    .replace('1\nLower\n10 0 60 1.000000', '1\nLowr\n10 0 60 1.000000')
    .replace('80 60 0 -0.500000', '80 60 60 -0.500000');
  fs.writeFileSync(path.join(dir, 'odd.lws'), text);
  runHost(['view', 'odd.lws', '--html', 'odd.html'], dir);
  const browser = await launch();
  t.after(() => browser.close());
  const { page, problems } = await openPage(browser, path.join(dir, 'odd.html'));
  const events = await strips(page, 'Follower');
  assert.deepEqual(
    events.map(({ event, never }) => ({ event, never })),
    [
      { event: 1, never: false },
      { event: 2, never: true },
    ],
  );
  const warnings = await page.$$eval('.lane[data-item="Follower"] .warning', (all) => all.map((w) => w.textContent));
  assert.ok(warnings.some((w) => w.includes('no bone named "Lowr"; closest: "Lower"')), warnings.join('\n'));
  assert.ok(warnings.some((w) => w.includes('event 2 is never active')), warnings.join('\n'));
  assert.equal(await page.locator('.lane[data-item="Follower"] .strip.unresolved').count(), 1);
  assert.deepEqual(problems, []);
});

test("an object's mesh is drawn, shaded, where the host puts its item", async (t) => {
  const dir = scratchDir(t);
  const scene = path.join(sourceDir, 'tests/data/scenes/move_x.lws');
  const name = sceneCopy(scene, dir);
  runHost(['view', name, '--html', 'cube.html', '--content', path.dirname(scene)], dir);
  runHost(['export', name, '--gltf', 'cube.glb', '--content', path.dirname(scene)], dir);
  // The cube's middle in its own frame, from the file's bounds (glTF's frame).
  const document = await new NodeIO().setLogger(new Logger(Logger.Verbosity.ERROR)).read(path.join(dir, 'cube.glb'));
  const [primitive] = document.getRoot().listMeshes()[0].listPrimitives();
  const positions = primitive.getAttribute('POSITION');
  const [low, high] = [positions.getMin([]), positions.getMax([])];
  const middle = [0, 1, 2].map((c) => (low[c] + high[c]) / 2 * (c === 0 ? -1 : 1));
  const browser = await launch();
  t.after(() => browser.close());
  const { page, problems } = await openPage(browser, path.join(dir, 'cube.html'));
  await page.evaluate(() => {
    for (const hide of ['setTripodsVisible', 'setLabelsVisible', 'setPathsVisible']) window.vestrowViewer[hide](false);
  });
  // How bright the view is at a point of the page: the backdrop and the grid
  // are dark, the lit mesh is not.
  const brightness = async (point) => {
    const [r, g, b] = await viewColorAt(page, point);
    return (r + g + b) / 3;
  };
  const middleAt = async (frame) => {
    await scrubTo(page, frame);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const shown = await readout(page);
    const host = ['X', 'Y', 'Z'].map((c, i) => Number(shown[c]) + middle[i]);
    return page.evaluate((point) => window.vestrowViewer.screenPositionOfHostPoint(point), host);
  };
  // Frames 16 and 41: the cube some 4.4 units apart, more than its width.
  const at16 = await middleAt(16);
  assert.ok((await brightness(at16)) > 90, 'the cube is drawn at its place at frame 16');
  const at41 = await middleAt(41);
  assert.ok((await brightness(at41)) > 90, 'the cube is drawn at its place at frame 41');
  assert.ok((await brightness(at16)) < 80, 'and no longer where it stood at frame 16');
  t.diagnostic(`brightness at the cube's middle: ${await brightness(at41)}; where it stood: ${await brightness(at16)}`);
  assert.deepEqual(problems, []);
});

// textured_square.lwo (tests/data/export) at frame 0, where it stands
// unturned at the origin: the middles of its image's four pixels, and which
// of red, green and blue each is, its foot-left being the image's foot-left.
const texels = [
  { at: [-0.25, 0.75, 0], color: 'red' },
  { at: [0.25, 0.75, 0], color: 'green' },
  { at: [-0.25, 0.25, 0], color: 'blue' },
  { at: [0.25, 0.25, 0], color: 'white' },
];

test("an object's image is drawn on it as its UVs lay it", async (t) => {
  const dir = scratchDir(t);
  const scene = path.join(sourceDir, 'tests/data/export/textured.lws');
  const name = sceneCopy(scene, dir);
  runHost(['view', name, '--html', 'square.html', '--content', path.dirname(scene)], dir);
  const browser = await launch();
  t.after(() => browser.close());
  const { page, problems } = await openPage(browser, path.join(dir, 'square.html'));
  await page.evaluate(() => {
    for (const hide of ['setTripodsVisible', 'setLabelsVisible', 'setPathsVisible']) window.vestrowViewer[hide](false);
  });
  await scrubTo(page, 0);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const seen = [];
  for (const { at, color } of texels) {
    const [r, g, b] = await viewColorAt(page, await page.evaluate((point) => window.vestrowViewer.screenPositionOfHostPoint(point), at));
    const hue = { red: r - Math.max(g, b), green: g - Math.max(r, b), blue: b - Math.max(r, g) };
    const white = Math.min(r, g, b) - (Math.max(r, g, b) - Math.min(r, g, b));
    seen.push(`${color} ${r},${g},${b}`);
    if (color === 'white') assert.ok(white > 100, `the white pixel at ${at}: ${r},${g},${b}`);
    else assert.ok(Object.entries(hue).every(([name, lead]) => (name === color ? lead > 40 : lead < 0)), `the ${color} pixel at ${at}: ${r},${g},${b}`);
  }
  t.diagnostic(seen.join('; '));
  assert.deepEqual(problems, [], 'the page loads the image without a fault');
});
