// What the web tests share: the programs under test (named by ctest through
// the environment), scratch folders, and the scenes every export test runs on.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the web tests through ctest`);
  return value;
}

export const hostProgram = () => required('VESTROW_HOST');
export const worldReferenceProgram = () => required('VESTROW_WORLD_REFERENCE');

// Runs vestrow-host with `args` in `cwd`; under wine when VESTROW_HOST_RUNNER says so.
export function runHost(args, cwd) {
  const runner = process.env.VESTROW_HOST_RUNNER;
  const [file, all] = runner ? [runner, [hostProgram(), ...args]] : [hostProgram(), args];
  return execFileSync(file, all, { cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

export function scratchDir(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrow-web-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// The example, the export fixtures, and the third-party scenes where the
// repository has them.
export function exportScenes() {
  const scenes = [path.join(sourceDir, 'examples/arm-follow.lws')];
  for (const folder of ['tests/data/export', 'tests/data/scenes']) {
    const dir = path.join(sourceDir, folder);
    if (!fs.existsSync(dir)) continue;
    for (const name of fs.readdirSync(dir).sort()) {
      if (name.endsWith('.lws')) scenes.push(path.join(dir, name));
    }
  }
  return scenes;
}

// The export's options that find the scene's object files from its copy:
// the folder the scene came from is the content folder.
export const contentOf = (scene) => ['--content', path.dirname(scene)];

// Copies `scene` into `dir` under a plain name, so that any build of the tool
// can be given a relative path.
export function sceneCopy(scene, dir) {
  const name = path.basename(scene).replace(/[^A-Za-z0-9_.-]/g, '_');
  fs.copyFileSync(scene, path.join(dir, name));
  return name;
}
