// The studio's model carries the scene's object meshes, as the viewer page's
// does: the glTF the page draws holds the cube move_x.lws loads, found through
// --content, hung below its item; and the page draws a mesh's image.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';
import { Logger, NodeIO } from '@gltf-transform/core';
import { launch } from './browser.mjs';
import { sceneCopy, scratchDir, sourceDir } from './support.mjs';
import { openStudio } from './studio_person.mjs';
import { pageHeaders, request, startStudio } from './studio_server.mjs';

test("the studio's model holds the meshes of the scene's object files", async (t) => {
  const dir = scratchDir(t);
  const source = path.join(sourceDir, 'tests/data/scenes/move_x.lws');
  const scene = sceneCopy(source, dir);
  const studio = await startStudio([scene, '--content', path.dirname(source)], dir);
  let model;
  try {
    model = (await request(studio, { path: '/api/model', headers: pageHeaders(studio) })).body;
  } finally {
    await studio.stop();
  }
  const io = new NodeIO().setLogger(new Logger(Logger.Verbosity.ERROR));
  const document = await io.readBinary(new Uint8Array(Buffer.from(model.gltf, 'base64')));
  const meshes = document.getRoot().listMeshes();
  assert.equal(meshes.length, 1);
  assert.ok(meshes[0].listPrimitives()[0].getAttribute('POSITION').getCount() >= 8);
  const holders = document.getRoot().listNodes().filter((node) => node.getMesh() === meshes[0]);
  assert.equal(holders.length, 1);
  assert.match(holders[0].getName(), /\(mesh\)$/);
  assert.doesNotMatch(studio.output().stderr, /object file/);
});

test("the studio's page loads a mesh's image without a fault", async (t) => {
  const dir = scratchDir(t);
  const source = path.join(sourceDir, 'tests/data/export/textured.lws');
  const studio = await startStudio([sceneCopy(source, dir), '--content', path.dirname(source)], dir);
  const browser = await launch();
  t.after(async () => {
    await browser.close();
    await studio.stop();
  });
  const { page, problems } = await openStudio(browser, studio);
  assert.equal(await page.evaluate(() => Boolean(document.querySelector('.failure'))), false);
  assert.deepEqual(problems, []);
});
