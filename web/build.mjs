// Bundles the viewer page into OUT_DIR: viewer.js (three.js, uPlot and the
// page's modules in one script), viewer.css and page.html, the template
// vestrow-host fills; and the studio's page the same way: studio.js,
// studio.css, studio.html. Run by the build: node build.mjs OUT_DIR
import * as esbuild from 'esbuild';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const outDir = process.argv[2];
if (!outDir) {
  console.error('usage: node build.mjs OUT_DIR');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
await esbuild.build({
  entryPoints: { viewer: path.join(here, 'src/main.js'), studio: path.join(here, 'src/studio.js') },
  bundle: true,
  minify: true,
  format: 'iife',
  target: ['es2020'],
  charset: 'ascii',
  outdir: outDir,
  logLevel: 'warning',
});
for (const page of ['page.html', 'studio.html']) fs.copyFileSync(path.join(here, 'src', page), path.join(outDir, page));

// The script and style stand inside <script> and <style> elements of the page.
const forbidden = [
  ['viewer.js', /<\/script|<!--/i],
  ['viewer.css', /<\/style/i],
  ['studio.js', /<\/script|<!--/i],
  ['studio.css', /<\/style/i],
];
for (const [name, pattern] of forbidden) {
  const text = fs.readFileSync(path.join(outDir, name), 'utf8');
  const found = text.match(pattern);
  if (found) {
    console.error(`build.mjs: ${name} holds "${found[0]}", which would end its element in the page`);
    process.exit(1);
  }
}
