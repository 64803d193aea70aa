// The viewer page on a generated scene of 1,000 items over 1,000 frames, in
// headless Chromium: the page's size, its time to first frame as a ratio to a
// bare three.js page loading the same glTF the same way (goal: below 1.5),
// and the time per played frame. Medians of REPETITIONS runs (default 5).
//   node bench/viewer_page.mjs [BUILD_DIR]     (make bench runs it)
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = path.resolve(here, '..');
const require = createRequire(path.join(source, 'web/package.json'));
const esbuild = require('esbuild');
const { launch } = await import(path.join(source, 'web/test/browser.mjs'));

const build = path.resolve(process.argv[2] ?? path.join(source, 'build/native'));
const repetitions = Number(process.env.REPETITIONS ?? 5);
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrow-viewer-bench-'));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

try {
  // 150 objects with 4 bones each, 246 driven targets, 2 lights, 2 cameras.
  const scene = path.join(dir, 'generated.lws');
  execFileSync(path.join(build, 'generate_scene'), [scene, '150', '4', '246', '2', '2', '0', '999']);
  const host = path.join(build, 'vestrow-host');
  const t0 = performance.now();
  execFileSync(host, ['view', scene, '--html', path.join(dir, 'view.html')]);
  const viewSeconds = (performance.now() - t0) / 1000;
  execFileSync(host, ['export', scene, '--gltf', path.join(dir, 'scene.glb')]);
  const glb = fs.readFileSync(path.join(dir, 'scene.glb'));
  const bundle = await esbuild.build({
    entryPoints: [path.join(here, 'viewer/bare_page.js')],
    bundle: true,
    minify: true,
    format: 'iife',
    write: false,
    nodePaths: [path.join(source, 'web/node_modules')],
  });
  const bare = `<!doctype html><html><head><meta charset="utf-8"><style>body{margin:0}</style></head><body>
<script type="application/octet-stream" id="gltf">${glb.toString('base64')}</script>
<script>${bundle.outputFiles[0].text}</script></body></html>`;
  fs.writeFileSync(path.join(dir, 'bare.html'), bare);

  const browser = await launch();
  const firstFrame = async (file) => {
    const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
    await page.goto(`file://${path.join(dir, file)}`, { timeout: 300_000 });
    await page.waitForFunction(() => performance.getEntriesByName('vestrow-first-frame').length > 0, null, {
      timeout: 300_000,
    });
    const ms = await page.evaluate(() => performance.getEntriesByName('vestrow-first-frame')[0].startTime);
    return { page, ms };
  };
  const times = { view: [], bare: [], frame: [] };
  for (let r = 0; r < repetitions; r++) {
    for (const [file, list] of [
      ['bare.html', times.bare],
      ['view.html', times.view],
    ]) {
      const run = await firstFrame(file);
      list.push(run.ms);
      await run.page.close();
    }
  }
  // Playing: every frame posed and drawn, 200 at a time, after the series are in.
  const { page } = await firstFrame('view.html');
  await page.waitForFunction(() => window.vestrowViewer?.ready === true, null, { timeout: 300_000 });
  for (let r = 0; r < repetitions; r++) times.frame.push(await page.evaluate(() => window.vestrowViewer.timeFrames(200)));
  await page.close();
  await browser.close();
  const ratios = times.view.map((v, i) => v / times.bare[i]);
  const mb = (file) => (fs.statSync(path.join(dir, file)).size / 1e6).toFixed(1);
  const lines = [
    `Viewer page, generated scene of 1,000 items (246 driven) over 1,000 frames; medians of ${repetitions} runs (${new Date().toISOString().slice(0, 10)})`,
    `machine: ${os.cpus().length} cores, ${os.cpus()[0].model}; Chromium headless, software WebGL`,
    `page size                 ${mb('view.html')} MB (glTF ${mb('scene.glb')} MB of it, in base64)`,
    `vestrow-host view         ${viewSeconds.toFixed(1)} s (one run)`,
    `time to first frame       ${median(times.view).toFixed(0)} ms; bare three.js page ${median(times.bare).toFixed(0)} ms`,
    `ratio to the bare page    ${median(ratios).toFixed(2)} (goal below 1.5; runs ${ratios.map((r) => r.toFixed(2)).join(', ')})`,
    `time per played frame     ${median(times.frame).toFixed(1)} ms (pose, draw the view and names, lanes, curves, readout)`,
  ];
  console.log(lines.join('\n'));
  fs.writeFileSync(path.join(source, 'bench/viewer-results.txt'), `${lines.join('\n')}\n`);
} finally {
  fs.rmSync(dir, { recursive: true, force: true });
}
