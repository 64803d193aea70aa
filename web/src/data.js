// The page's data, the one place it is read. `vestrow-host view` embeds it in
// the page (loadEmbedded); `vestrow-host studio` serves it as one live
// document, { version, scene, series, gltf (base64) }, anew after every edit
// (liveModel).
//
// Two documents (format 1), as tools/export/viewer_data.cpp writes them. The scene,
// enough to draw the first frame:
//   title, framesPerSecond
//   frames: { first, last, step, count }   the sampled frames, ends included
//   items: [{ name, id (hex), kind (object|bone|camera|light), parent (index
//           or null), node (glTF node index), driven, restLength (bones) }]
//   lanes: [{ item, slot, enabled, events, driving, warnings, sources }], one
//          per instance of the module:
//     events: [{ number (from 1), source, sourceKind, sourceItem (index or
//             null), put, start, end, rate, from, to (null when endless or
//             never), endless, never, whyNever, assign: [{ target, source,
//             world, amplitude }] }]   an event covers frames [from, to)
//     driving: per frame, the number of the event that drives (0: none)
//     warnings: what `inspect` says of this instance
//     sources: [{ source (index into sources), drives: [{ event, target }] }]
//   sources: [{ item, channel, world, label }], every source channel any lane
//            reads, once
//   sceneWarnings: what `inspect` says of the scene as a whole
// The series, which the page reads once it has drawn:
//   motion: per item, X Y Z H P B per frame: the host's own doubles (units,
//           radians)
//   sources: per source channel, its values per frame (units or degrees) for
//            world channels; null for one read relative to the parent, which
//            is the item's own motion
//   paths: { item index: world X Y Z per frame, in glTF's frame, float32 }
// Arrays of numbers travel as base64 of little-endian IEEE 754 doubles (the
// paths: floats), every bit kept, and are decoded when first asked for.

const channelNames = ['X', 'Y', 'Z', 'H', 'P', 'B'];
// As the command's CSV turns radians into degrees.
export const degreesPerRadian = 180 / Math.PI;
const littleEndian = new Uint8Array(new Float64Array([1]).buffer)[7] === 0x3f;

// Uint8Array.fromBase64 where the browser has it; atob is some five times
// slower, a data: URL fetched twenty.
export function base64Bytes(text) {
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function decodeNumbers(text, Type) {
  const bytes = base64Bytes(text);
  const size = Type.BYTES_PER_ELEMENT;
  if (littleEndian) return new Type(bytes.buffer, bytes.byteOffset, bytes.byteLength / size);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const values = new Type(bytes.byteLength / size);
  for (let i = 0; i < values.length; i++) values[i] = size === 8 ? view.getFloat64(i * 8, true) : view.getFloat32(i * 4, true);
  return values;
}

export const decodeDoubles = (text) => decodeNumbers(text, Float64Array);

// Decodes `holder[key]` once, when first asked for.
function lazyNumbers(holder, key, Type = Float64Array) {
  let decoded = null;
  return () => {
    if (!decoded) {
      decoded = decodeNumbers(holder[key], Type);
      holder[key] = null;
    }
    return decoded;
  };
}

// The page's model of the scene: the scene document, the glTF's bytes, the
// lookups the views share; its series once attachSeries() has them.
export function viewerModel(document, gltfBytes) {
  if (document.format !== 1) throw new Error(`unknown data format ${document.format}`);
  const model = {
    title: document.title,
    framesPerSecond: document.framesPerSecond,
    frames: document.frames,
    items: document.items,
    lanes: document.lanes,
    sceneWarnings: document.sceneWarnings,
    sources: document.sources,
    gltf: gltfBytes,
    hasSeries: false,
  };
  const paths = new Map();
  model.pathOf = (index) => (paths.has(index) ? paths.get(index)() : null);
  model.attachSeries = (series) => {
    model.items.forEach((item, i) => {
      item.motionAt = motionReader(lazyNumbers(series.motion, i));
    });
    model.sources.forEach((source, s) => {
      const c = channelNames.indexOf(source.channel);
      const item = model.items[source.item];
      const own = () => {
        const values = item.motionAt.channel(c);
        if (c >= 3) for (let k = 0; k < values.length; k++) values[k] *= degreesPerRadian;
        return values;
      };
      source.valuesOf = series.sources[s] === null ? own : lazyNumbers(series.sources, s);
    });
    for (const [index, text] of Object.entries(series.paths)) {
      paths.set(Number(index), lazyNumbers({ text }, 'text', Float32Array));
    }
    model.hasSeries = true;
  };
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

// The data embedded in this page by `vestrow-host view`. The series stand
// after the page's script, so that the first frame need not wait for them:
// `series` resolves once they are read into the model.
export function loadEmbedded(doc = globalThis.document) {
  const document = JSON.parse(doc.getElementById('vestrow-data').textContent);
  const bytes = base64Bytes(doc.getElementById('vestrow-gltf').textContent.trim());
  const model = viewerModel(document, bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
  const series = new Promise((resolve, reject) => {
    const read = () => {
      try {
        model.attachSeries(JSON.parse(doc.getElementById('vestrow-series').textContent));
        resolve(model);
      } catch (error) {
        reject(error);
      }
    };
    if (doc.readyState === 'loading') doc.addEventListener('DOMContentLoaded', read, { once: true });
    else read();
  });
  return { model, series };
}

// The model of a live document the studio serves: the scene, its series and
// its glTF at once.
export function liveModel(live) {
  const bytes = base64Bytes(live.gltf);
  const model = viewerModel(live.scene, bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
  model.attachSeries(live.series);
  model.version = live.version;
  return model;
}
