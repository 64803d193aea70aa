// A glTF LINEAR channel read at any time, as a reader plays it: the keys on
// either side, mixed linearly (spherically for rotations), in doubles, from the
// file's float32 keys; held at the ends.
export function sampleChannel(times, values, width, time, spherical) {
  const n = times.length;
  const at = (k) => Array.from(values.slice(k * width, (k + 1) * width));
  if (time <= times[0]) return at(0);
  if (time >= times[n - 1]) return at(n - 1);
  let low = 0;
  let high = n - 1;
  while (high - low > 1) {
    const mid = (low + high) >> 1;
    if (times[mid] <= time) low = mid;
    else high = mid;
  }
  const s = (time - times[low]) / (times[high] - times[low]);
  const a = at(low);
  const b = at(high);
  if (!spherical) return a.map((x, c) => x + (b[c] - x) * s);
  let dot = a.reduce((sum, x, c) => sum + x * b[c], 0);
  let wa = 1 - s;
  let wb = s;
  if (Math.abs(dot) < 1 - 1e-12) {
    const angle = Math.acos(Math.min(1, Math.abs(dot)));
    wa = Math.sin((1 - s) * angle) / Math.sin(angle);
    wb = Math.sin(s * angle) / Math.sin(angle);
  }
  if (dot < 0) wb = -wb;
  return a.map((x, c) => wa * x + wb * b[c]);
}

// Every animated channel of a glTF-Transform root, by the itemId of its node:
// { path: { times, values } }.
export function channelsByItem(root) {
  const channels = new Map();
  const animations = root.listAnimations();
  for (const channel of animations.length ? animations[0].listChannels() : []) {
    const id = channel.getTargetNode().getExtras().itemId;
    if (!channels.has(id)) channels.set(id, {});
    const sampler = channel.getSampler();
    channels.get(id)[channel.getTargetPath()] = {
      times: sampler.getInput().getArray(),
      values: sampler.getOutput().getArray(),
      interpolation: sampler.getInterpolation(),
    };
  }
  return channels;
}

export const widths = { translation: 3, rotation: 4, scale: 3 };
export const setters = { translation: 'setTranslation', rotation: 'setRotation', scale: 'setScale' };

// Poses every item node of `nodes` (itemId -> node) at `time` from `channels`.
export function poseAt(nodes, channels, time) {
  for (const [id, byPath] of channels) {
    const node = nodes.get(id);
    for (const [pathName, { times, values }] of Object.entries(byPath)) {
      node[setters[pathName]](sampleChannel(times, values, widths[pathName], time, pathName === 'rotation'));
    }
  }
}
