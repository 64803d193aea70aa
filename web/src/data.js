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
//   paths: the indices of the items whose motion paths the series carry
//          (driven items and their sources), ascending
//   sceneWarnings: what `inspect` says of the scene as a whole
// The series, which the page reads once it has drawn:
//   motion: per item, X Y Z H P B per frame: the host's own doubles (units,
//           radians)
//   sources: per source channel, its values per frame (units or degrees) for
//            world channels; null for one read relative to the parent, which
//            is the item's own motion
//   paths: { item index: world X Y Z per frame, in glTF's frame, float32 }
// The studio's arrays of numbers travel as base64 of little-endian IEEE 754
// doubles (the paths: floats), every bit kept, and are decoded when first
// asked for.
//
// The page of `view` holds the scene document as JSON, and the glb and the
// series as blocks of packed numbers in base64 (tools/export/packed_numbers.h:
// each channel's words as byte planes of their differences, deflated, every
// bit kept), which the browser's own DecompressionStream inflates: the glb
// one block, unpacked byte for byte before the first frame; the series one
// block of arrays, every item's motion (6 components a frame), the values of
// every world source channel (1), every path (3, float32), in that order,
// inflated after the first frame and each array unpacked when first asked for.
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

// Little-endian bytes as numbers of `Type`, every bit kept.
function numbersOf(bytes, Type) {
  const size = Type.BYTES_PER_ELEMENT;
  if (littleEndian && bytes.byteOffset % size === 0) return new Type(bytes.buffer, bytes.byteOffset, bytes.byteLength / size);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const values = new Type(bytes.byteLength / size);
  for (let i = 0; i < values.length; i++) values[i] = size === 8 ? view.getFloat64(i * 8, true) : view.getFloat32(i * 4, true);
  return values;
}

const decodeNumbers = (text, Type) => numbersOf(base64Bytes(text), Type);
export const decodeDoubles = (text) => decodeNumbers(text, Float64Array);

// Bytes in zlib's format inflated by the browser's own DecompressionStream,
// fed from a stream of its own (a Blob's stream and a Response's arrayBuffer()
// take a fifth longer), its pieces gathered into one array.
export async function inflated(bytes) {
  const source = new ReadableStream({
    start(controller) {
      controller.enqueue(bytes);
      controller.close();
    },
  });
  const reader = source.pipeThrough(new DecompressionStream('deflate')).getReader();
  const pieces = [];
  let length = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    pieces.push(value);
    length += value.length;
  }
  if (pieces.length === 1) return pieces[0];
  const whole = new Uint8Array(length);
  let at = 0;
  for (const piece of pieces) {
    whole.set(piece, at);
    at += piece.length;
  }
  return whole;
}

// The arrays of an inflated block of packed numbers, as
// tools/export/packed_numbers.h writes them: { width, components, elements,
// orders, body, bytes() }, bytes() giving the array's words as little-endian
// bytes.
export function packedArrays(block) {
  const arrays = [];
  let at = 0;
  while (at < block.length) {
    if (at + 6 > block.length) throw new Error('the packed data ends inside the head of an array');
    const elements = (block[at] | (block[at + 1] << 8) | (block[at + 2] << 16) | (block[at + 3] << 24)) >>> 0;
    const width = block[at + 4];
    const components = block[at + 5];
    const orders = block.subarray(at + 6, at + 6 + components);
    const start = at + 6 + components;
    at = start + width * components * elements;
    if (at > block.length) throw new Error('the packed data ends inside an array');
    if (width !== 1 && width !== 4 && width !== 8) throw new Error(`packed words of ${width} bytes`);
    if (orders.some((order) => order > (width === 1 ? 0 : 3))) throw new Error('packed words of an unknown order');
    const array = { width, components, elements, orders, body: block.subarray(start, at) };
    array.bytes = () => {
      const out = new Uint8Array(width * components * elements);
      unpackInto(array, out, 0);
      return out;
    };
    arrays.push(array);
  }
  return arrays;
}

// The array's words, little-endian, into the bytes `out` from `at`: a
// component of order K holds the zigzagged K-th differences of its words.
export function unpackInto({ width, components, elements, orders, body }, out, at) {
  if (width === 1) {
    out.set(body, at);
    return;
  }
  const length = width * components * elements;
  const aligned = littleEndian && (out.byteOffset + at) % 4 === 0;
  const words = aligned ? new Uint32Array(out.buffer, out.byteOffset + at, length / 4) : new Uint32Array(length / 4);
  (width === 4 ? unpack32 : unpack64)(body, components, elements, orders, words);
  if (!aligned) {
    const view = new DataView(out.buffer, out.byteOffset + at, length);
    words.forEach((w, i) => view.setUint32(i * 4, w, true));
  }
}

// Each component's words from its byte planes, summed `order` times over: a
// loop of its own for each order, as the glb's words are unpacked before the
// first frame.
function unpack32(body, components, elements, orders, words) {
  for (let c = 0; c < components; c++) {
    const p0 = c * elements;
    const p1 = p0 + components * elements;
    const p2 = p1 + components * elements;
    const p3 = p2 + components * elements;
    const order = orders[c];
    let sum1 = 0;
    let sum2 = 0;
    let sum3 = 0;
    for (let e = 0, o = c; e < elements && order === 0; e++, o += components) {
      words[o] = body[p0 + e] | (body[p1 + e] << 8) | (body[p2 + e] << 16) | (body[p3 + e] << 24);
    }
    for (let e = 0, o = c; e < elements && order === 1; e++, o += components) {
      const z = body[p0 + e] | (body[p1 + e] << 8) | (body[p2 + e] << 16) | (body[p3 + e] << 24);
      sum1 = (sum1 + ((z >>> 1) ^ -(z & 1))) | 0;
      words[o] = sum1;
    }
    for (let e = 0, o = c; e < elements && order === 2; e++, o += components) {
      const z = body[p0 + e] | (body[p1 + e] << 8) | (body[p2 + e] << 16) | (body[p3 + e] << 24);
      sum2 = (sum2 + ((z >>> 1) ^ -(z & 1))) | 0;
      sum1 = (sum1 + sum2) | 0;
      words[o] = sum1;
    }
    for (let e = 0, o = c; e < elements && order === 3; e++, o += components) {
      const z = body[p0 + e] | (body[p1 + e] << 8) | (body[p2 + e] << 16) | (body[p3 + e] << 24);
      sum3 = (sum3 + ((z >>> 1) ^ -(z & 1))) | 0;
      sum2 = (sum2 + sum3) | 0;
      sum1 = (sum1 + sum2) | 0;
      words[o] = sum1;
    }
  }
}

// The same for 64-bit words, as pairs of 32-bit halves, with the carry.
function unpack64(body, components, elements, orders, words) {
  for (let c = 0; c < components; c++) {
    const order = orders[c];
    const [p0, p1, p2, p3, p4, p5, p6, p7] = [0, 1, 2, 3, 4, 5, 6, 7].map((b) => (b * components + c) * elements);
    let low1 = 0;
    let high1 = 0;
    let low2 = 0;
    let high2 = 0;
    let low3 = 0;
    let high3 = 0;
    for (let e = 0; e < elements; e++) {
      let lo = (body[p0 + e] | (body[p1 + e] << 8) | (body[p2 + e] << 16) | (body[p3 + e] << 24)) >>> 0;
      let hi = (body[p4 + e] | (body[p5 + e] << 8) | (body[p6 + e] << 16) | (body[p7 + e] << 24)) >>> 0;
      if (order > 0) {
        const sign = -(lo & 1);
        lo = (((lo >>> 1) | (hi << 31)) ^ sign) >>> 0;
        hi = ((hi >>> 1) ^ sign) >>> 0;
        if (order > 2) {
          const sum = low3 + lo;
          low3 = sum >>> 0;
          high3 = (high3 + hi + (sum > 0xffffffff ? 1 : 0)) >>> 0;
          lo = low3;
          hi = high3;
        }
        if (order > 1) {
          const sum = low2 + lo;
          low2 = sum >>> 0;
          high2 = (high2 + hi + (sum > 0xffffffff ? 1 : 0)) >>> 0;
          lo = low2;
          hi = high2;
        }
        const sum = low1 + lo;
        low1 = sum >>> 0;
        high1 = (high1 + hi + (sum > 0xffffffff ? 1 : 0)) >>> 0;
        lo = low1;
        hi = high1;
      }
      const i = 2 * (e * components + c);
      words[i] = lo;
      words[i + 1] = hi;
    }
  }
}

// A packed block's arrays one after another: the bytes that were packed.
export function unpackedBytes(arrays) {
  const out = new Uint8Array(arrays.reduce((sum, array) => sum + array.width * array.components * array.elements, 0));
  let at = 0;
  for (const array of arrays) {
    unpackInto(array, out, at);
    at += array.width * array.components * array.elements;
  }
  return out;
}

// The numbers of a packed array, as Float64Array (8-byte words) or
// Float32Array (4).
export const arrayNumbers = (array) => numbersOf(array.bytes(), array.width === 8 ? Float64Array : Float32Array);

// Decodes `holder[key]` once, when first asked for: base64 text, or a
// function that gives the numbers.
function lazyNumbers(holder, key, Type = Float64Array) {
  let decoded = null;
  return () => {
    if (!decoded) {
      const held = holder[key];
      decoded = typeof held === 'function' ? held() : decodeNumbers(held, Type);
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
        if (isAngleChannel(c)) for (let k = 0; k < values.length; k++) values[k] *= degreesPerRadian;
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

// The data embedded in this page by `vestrow-host view`: the scene document
// as JSON, the glb and the series packed. Only the glb is unpacked before the
// first frame; the series stand after the page's script, and readSeries()
// reads them into the model.
export async function loadEmbedded(doc = globalThis.document) {
  const document = JSON.parse(doc.getElementById('vestrow-data').textContent);
  const glb = unpackedBytes(packedArrays(await inflated(base64Bytes(doc.getElementById('vestrow-gltf').textContent))));
  const model = viewerModel(document, glb.buffer);
  const readSeries = async () => {
    if (doc.readyState === 'loading') await new Promise((resolve) => doc.addEventListener('DOMContentLoaded', resolve, { once: true }));
    const arrays = packedArrays(await inflated(base64Bytes(doc.getElementById('vestrow-series').textContent)));
    model.attachSeries(embeddedSeries(document, arrays));
    return model;
  };
  return { model, readSeries };
}

// The series' packed arrays (every item's motion, the values of every world
// source channel, every path, in that order) as attachSeries takes them, each
// unpacked when first asked for.
function embeddedSeries(document, arrays) {
  let next = 0;
  const take = (width, components) => {
    const array = arrays[next++];
    if (!array || array.width !== width || array.components !== components || array.elements !== document.frames.count) {
      throw new Error("the page's series do not match its scene");
    }
    return () => arrayNumbers(array);
  };
  const series = {
    motion: document.items.map(() => take(8, 6)),
    sources: document.sources.map((source) => (source.world ? take(8, 1) : null)),
    paths: Object.fromEntries(document.paths.map((index) => [index, take(4, 3)])),
  };
  if (next !== arrays.length) throw new Error("the page's series do not match its scene");
  return series;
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
