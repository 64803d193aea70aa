// The page's data, the one place it is read. `vestrow-host view` embeds it in
// the page; a server can hand the same document and glTF to viewerModel().
//
// The document (format 1), as tools/viewer_data.cpp writes it:
//   title, framesPerSecond
//   frames: { first, last, step, count }   the sampled frames, ends included
//   items: [{ name, id (hex), kind (object|bone|camera|light), parent (index
//           or null), node (glTF node index), driven, restLength (bones),
//           motion }]   motion: X Y Z H P B per frame, the host's own doubles
//           (units, radians)
//   lanes: [{ item, slot, enabled, events, driving, warnings, sources }], one
//          per instance of the module:
//     events: [{ number (from 1), source, sourceKind, sourceItem (index or
//             null), put, start, end, rate, from, to (null when endless or
//             never), endless, never, whyNever, assign: [{ target, source,
//             world, amplitude }] }]   an event covers frames [from, to)
//     driving: per frame, the number of the event that drives (0: none)
//     warnings: what `inspect` says of this instance
//     sources: [{ item, channel, world, label, drives: [{ event, target }],
//              values }]   values: per frame, units or degrees
//   paths: { item index: world X Y Z per frame, in glTF's frame }
//   sceneWarnings: what `inspect` says of the scene as a whole
// Arrays of doubles travel as base64 of little-endian IEEE 754 doubles, every
// bit kept, and are decoded when first asked for.

const littleEndian = new Uint8Array(new Float64Array([1]).buffer)[7] === 0x3f;

export async function base64Bytes(text) {
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
  const response = await fetch(`data:application/octet-stream;base64,${text}`);
  return new Uint8Array(await response.arrayBuffer());
}

function base64BytesNow(text) {
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export function decodeDoubles(text) {
  const bytes = base64BytesNow(text);
  if (littleEndian) return new Float64Array(bytes.buffer, bytes.byteOffset, bytes.byteLength / 8);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const values = new Float64Array(bytes.byteLength / 8);
  for (let i = 0; i < values.length; i++) values[i] = view.getFloat64(i * 8, true);
  return values;
}

// Decodes `holder[key]` once and keeps the numbers in its place.
function lazyDoubles(holder, key) {
  let decoded = null;
  return () => {
    if (!decoded) {
      decoded = decodeDoubles(holder[key]);
      holder[key] = null;
    }
    return decoded;
  };
}

// The page's model of the scene: the document with its arrays decodable, the
// glTF's bytes, and the lookups the views share.
export function viewerModel(document, gltfBytes) {
  if (document.format !== 1) throw new Error(`unknown data format ${document.format}`);
  const model = {
    title: document.title,
    framesPerSecond: document.framesPerSecond,
    frames: document.frames,
    items: document.items,
    lanes: document.lanes,
    sceneWarnings: document.sceneWarnings,
    gltf: gltfBytes,
  };
  for (const item of model.items) item.motionAt = motionReader(lazyDoubles(item, 'motion'));
  for (const lane of model.lanes) {
    for (const source of lane.sources) source.valuesOf = lazyDoubles(source, 'values');
  }
  const paths = new Map();
  for (const [index, text] of Object.entries(document.paths)) {
    paths.set(Number(index), lazyDoubles({ text }, 'text'));
  }
  model.pathOf = (index) => (paths.has(index) ? paths.get(index)() : null);
  model.lanesOf = (index) => model.lanes.filter((lane) => lane.item === index);
  model.frameAt = (k) => model.frames.first + k * model.frames.step;
  model.indexOfFrame = (frame) =>
    Math.max(0, Math.min(model.frames.count - 1, Math.round((frame - model.frames.first) / model.frames.step)));
  model.findItem = (name) => model.items.findIndex((item) => item.name === name);
  return model;
}

// motionAt(k) gives [X, Y, Z, H, P, B] at frame index k; channel(c) all frames of one.
function motionReader(doubles) {
  const reader = (k) => Array.from(doubles().subarray(k * 6, k * 6 + 6));
  reader.channel = (c) => {
    const all = doubles();
    const values = new Float64Array(all.length / 6);
    for (let k = 0; k < values.length; k++) values[k] = all[k * 6 + c];
    return values;
  };
  return reader;
}

// The data embedded in this page by `vestrow-host view`.
export async function loadEmbedded(doc = globalThis.document) {
  const document = JSON.parse(doc.getElementById('vestrow-data').textContent);
  const bytes = await base64Bytes(doc.getElementById('vestrow-gltf').textContent.trim());
  return viewerModel(document, bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
}
