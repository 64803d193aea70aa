// The page's data, the one place it is read. `vestrow-host view` embeds it in
// the page (loadEmbedded); `vestrow-host studio` serves it in binary, whole
// once and after every edit what changed (liveModel).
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
import { channelNames, degreesPerRadian, isAngleChannel } from './constants.js';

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
      source.valuesOf = series.sources[s] === null ? ownValues(model, source) : lazyNumbers(series.sources, s);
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

// A source channel read relative to its parent: the item's own motion, its
// angles in degrees.
function ownValues(model, source) {
  const c = channelNames.indexOf(source.channel);
  const item = model.items[source.item];
  return () => {
    const values = item.motionAt.channel(c);
    if (isAngleChannel(c)) for (let k = 0; k < values.length; k++) values[k] *= degreesPerRadian;
    return values;
  };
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

// The studio's answer to /api/model (tools/studio/studio_model.h): "VSTM",
// the header's length, the header (JSON), then the parts it points to, from
// the first multiple of 8 after it, read where they lie: numbers as
// little-endian arrays, the glb's bytes, the scene's document as UTF-8.
export function readModelAnswer(buffer) {
  const head = new DataView(buffer, 0, 8);
  if (String.fromCharCode(...new Uint8Array(buffer, 0, 4)) !== 'VSTM') throw new Error('the studio sent no model');
  const length = head.getUint32(4, true);
  const header = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 8, length)));
  const start = Math.ceil((8 + length) / 8) * 8;
  const numbers = (Type, [offset, bytes]) => {
    const count = bytes / Type.BYTES_PER_ELEMENT;
    if (littleEndian) return new Type(buffer, start + offset, count);
    const view = new DataView(buffer, start + offset, bytes);
    const values = new Type(count);
    for (let i = 0; i < count; i++) values[i] = Type === Float64Array ? view.getFloat64(i * 8, true) : view.getFloat32(i * 4, true);
    return values;
  };
  return {
    header,
    text: ([offset, bytes]) => new TextDecoder().decode(new Uint8Array(buffer, start + offset, bytes)),
    bytes: ([offset, bytes]) => buffer.slice(start + offset, start + offset + bytes),
    doubles: (where) => numbers(Float64Array, where),
    floats: (where) => numbers(Float32Array, where),
  };
}

const trackPaths = [
  ['translation', 3],
  ['rotation', 4],
  ['scale', 3],
];

// The nodes' keys the answer carries: [{ node, path, times, values }].
function answerTracks(answer) {
  const tracks = [];
  for (const { node, counts, at } of answer.header.tracks) {
    let offset = at;
    trackPaths.forEach(([path, width], c) => {
      const times = answer.floats([offset, counts[c] * 4]);
      offset += counts[c] * 4;
      const values = answer.floats([offset, counts[c] * width * 4]);
      offset += counts[c] * width * 4;
      tracks.push({ node, path, times, values });
    });
  }
  return tracks;
}

const sourceKey = (source) => `${source.item} ${source.channel} ${source.world}`;

// The model of the studio's answer: whole, or (`previous`, the model the page
// holds) what changed since that one, the rest taken from it. model.tracks
// are the nodes' keys that stand in for the glb's; a change keeps the glb.
export function liveModel(buffer, previous = null) {
  const answer = readModelAnswer(buffer);
  const { header } = answer;
  if (!header.full && (!previous || previous.version !== header.since)) throw new Error('the studio sent a change to another model');
  const document = JSON.parse(answer.text(header.scene));
  const model = viewerModel(document, header.full ? answer.bytes(header.gltf) : previous.gltf);
  model.version = header.version;
  model.tracks = answerTracks(answer);
  const motion = header.full ? [] : previous.items.map((item) => item.motion);
  for (const [index, where] of header.motion) motion[index] = answer.doubles(where);
  model.items.forEach((item, i) => {
    item.motion = motion[i];
    item.motionAt = motionReader(() => item.motion);
  });
  const kept = new Map(header.full ? [] : previous.sources.map((source) => [sourceKey(source), source.valuesOf]));
  model.sources.forEach((source, s) => {
    const where = header.sources[s];
    if (where) {
      const values = answer.doubles(where);
      source.valuesOf = () => values;
    } else {
      source.valuesOf = source.world ? kept.get(sourceKey(source)) : ownValues(model, source);
    }
  });
  const paths = new Map();
  for (const [index, where] of header.paths) {
    const path = where ? answer.floats(where) : previous.pathOf(index);
    if (path) paths.set(index, path);
  }
  model.pathOf = (index) => paths.get(index) ?? null;
  model.hasSeries = true;
  return model;
}
