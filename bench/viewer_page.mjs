// The viewer page in headless Chromium on three scenes: a generated scene of
// 1,000 items over 1,000 frames (motion), the QuickDraw scene (its eleven
// objects' meshes), and a generated scene of 1,000 objects over 1,000 frames
// each loading the cube. For each: the page's size against the glb it carries
// (goal: at most 2), its time to first frame as a ratio to a bare three.js
// page loading the same glb from plain base64 (goal: below 1.5), and for the first
// the time per played frame. Medians of REPETITIONS runs (default 5), each in
// a browser of its own.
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
const host = path.join(build, 'vestrow-host');
const sceneFolder = path.join(source, 'tests/data/scenes');

// The scenes, each a file and the content folder its objects are named from.
function scenes() {
  // 150 objects with 4 bones each, 246 driven targets, 2 lights, 2 cameras.
  const motion = path.join(dir, 'generated.lws');
  execFileSync(path.join(build, 'generate_scene'), [motion, '150', '4', '246', '2', '2', '0', '999']);
  // 1,000 keyed objects, each loading the cube.
  const meshed = path.join(dir, 'meshed.lws');
  execFileSync(path.join(build, 'generate_scene'), [meshed, '1000', '0', '0', '1', '1', '0', '999']);
  const text = fs.readFileSync(meshed, 'latin1').replace(/^AddNullObject (1[0-9A-F]{7}) .*$/gm, 'LoadObjectLayer 1 $1 simple_cube.lwo');
  fs.writeFileSync(meshed, text, 'latin1');
  return [
    { name: 'generated, 1,000 items (246 driven) over 1,000 frames', file: motion, content: dir, played: true },
    { name: 'QuickDraw, 11 meshes', file: path.join(sceneFolder, 'QuickDraw v.2.2.lws'), content: sceneFolder },
    { name: 'generated, 1,000 meshed objects over 1,000 frames', file: meshed, content: sceneFolder },
  ];
}

const bundle = await esbuild.build({
  entryPoints: [path.join(here, 'viewer/bare_page.js')],
  bundle: true,
  minify: true,
  format: 'iife',
  write: false,
  nodePaths: [path.join(source, 'web/node_modules')],
});

async function firstFrame(browser, file) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await page.goto(`file://${file}`, { timeout: 300_000 });
  await page.waitForFunction(() => performance.getEntriesByName('vestrow-first-frame').length > 0, null, {
    timeout: 300_000,
  });
  const ms = await page.evaluate(() => performance.getEntriesByName('vestrow-first-frame')[0].startTime);
  return { page, ms };
}

async function measure(scene, index) {
  const view = path.join(dir, `view${index}.html`);
  const glbFile = path.join(dir, `scene${index}.glb`);
  const content = ['--content', scene.content];
  const t0 = performance.now();
  execFileSync(host, ['view', scene.file, '--html', view, ...content], { stdio: 'ignore' });
  const viewSeconds = (performance.now() - t0) / 1000;
  execFileSync(host, ['export', scene.file, '--gltf', glbFile, ...content], { stdio: 'ignore' });
  const glb = fs.readFileSync(glbFile);
  const bare = path.join(dir, `bare${index}.html`);
  fs.writeFileSync(
    bare,
    `<!doctype html><html><head><meta charset="utf-8"><style>body{margin:0}</style></head><body>
<script type="application/octet-stream" id="gltf">${glb.toString('base64')}</script>
<script>${bundle.outputFiles[0].text}</script></body></html>`,
  );
  const times = { view: [], bare: [], frame: [] };
  for (let r = 0; r < repetitions; r++) {
    // A browser of its own for every run: a page of a hundred megabytes after
    // another can take the browser down with it.
    const browser = await launch();
    try {
      for (const [file, list] of [
        [bare, times.bare],
        [view, times.view],
      ]) {
        const run = await firstFrame(browser, file);
        list.push(run.ms);
        if (scene.played && file === view) {
          await run.page.waitForFunction(() => window.vestrowViewer?.ready === true, null, { timeout: 300_000 });
          times.frame.push(await run.page.evaluate(() => window.vestrowViewer.timeFrames(200)));
        }
        await run.page.close();
      }
    } finally {
      await browser.close();
    }
  }
  const ratios = times.view.map((v, i) => v / times.bare[i]);
  const pageBytes = fs.statSync(view).size;
  const lines = [
    `${scene.name}`,
    `  page size               ${(pageBytes / 1e6).toFixed(1)} MB, ${(pageBytes / glb.length).toFixed(2)} times the glb it carries (${(glb.length / 1e6).toFixed(1)} MB; goal at most 2)`,
    `  vestrow-host view       ${viewSeconds.toFixed(1)} s (one run)`,
    `  time to first frame     ${median(times.view).toFixed(0)} ms; bare three.js page ${median(times.bare).toFixed(0)} ms`,
    `  ratio to the bare page  ${median(ratios).toFixed(2)} (goal below 1.5; runs ${ratios.map((r) => r.toFixed(2)).join(', ')})`,
  ];
  if (times.frame.length) {
    lines.push(`  time per played frame   ${median(times.frame).toFixed(1)} ms (pose, draw the view and names, lanes, curves, readout)`);
  }
  return lines;
}

try {
  const lines = [
    `Viewer page; medians of ${repetitions} runs (${new Date().toISOString().slice(0, 10)})`,
    `machine: ${os.cpus().length} cores, ${os.cpus()[0].model}; Chromium headless, software WebGL`,
  ];
  const list = scenes();
  for (let i = 0; i < list.length; i++) lines.push(...(await measure(list[i], i)));
  console.log(lines.join('\n'));
  fs.writeFileSync(path.join(source, 'bench/viewer-results.txt'), `${lines.join('\n')}\n`);
} finally {
  fs.rmSync(dir, { recursive: true, force: true });
}
