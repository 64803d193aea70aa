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

// Each script and style stands inside a <script> or <style> element of its
// page: what would end that element early may not stand in it.
const endsItsElement = { '.js': /<\/script|<!--/i, '.css': /<\/style/i };
for (const name of fs.readdirSync(outDir).sort()) {
  const pattern = endsItsElement[path.extname(name)];
  if (!pattern) continue;
  const found = fs.readFileSync(path.join(outDir, name), 'utf8').match(pattern);
  if (found) {
    console.error(`build.mjs: ${name} holds "${found[0]}", which would end its element in the page`);
    process.exit(1);
  }
}
