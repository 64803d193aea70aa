// The Khronos glTF-Validator on the export of every scene the tests carry,
// meshes included, as .glb and as .gltf: no error, no warning.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import validator from 'gltf-validator';
import { contentOf, exportScenes, runHost, sceneCopy, scratchDir } from './support.mjs';

for (const scene of exportScenes()) {
  test(`the glTF-Validator passes the export of ${path.basename(scene)}`, async (t) => {
    const dir = scratchDir(t);
    const name = sceneCopy(scene, dir);
    for (const out of ['out.glb', 'out.gltf']) {
      runHost(['export', name, '--gltf', out, ...contentOf(scene)], dir);
      const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(path.join(dir, out))), {
        uri: out,
        maxIssues: 50,
      });
      const { numErrors, numWarnings, numInfos, numHints, messages } = report.issues;
      const found = messages.map((m) => `${m.code} at ${m.pointer}: ${m.message}`).join('\n');
      assert.equal(numErrors + numWarnings, 0, `${out}:\n${found}`);
      t.diagnostic(`${out}: ${numInfos} infos, ${numHints} hints`);
    }
  });
}
