// The 3D view: the exported glTF posed at a frame of the range, the objects'
// meshes shaded (the selected item's lit up), every item as a small tripod
// with its name (both can be hidden), bones as bone shapes, cameras and
// lights as icons, a ground grid, the motion paths of driven items and their
// sources; orbit (left drag), pan (right drag), zoom (wheel); a click selects
// the item nearest to it, or the one whose mesh it falls on.
import * as THREE from 'three';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { OrbitControls } from 'three/examples/jsm/controls/OrbitControls.js';
import { niceStep, pageColors } from './constants.js';

// The scene's colours, as the stylesheet sets them: the axes X Y Z in their
// channels' colours.
const colors = {
  get background() { return pageColors().background; },
  get x() { return pageColors().channels[0]; },
  get y() { return pageColors().channels[1]; },
  get z() { return pageColors().channels[2]; },
  get bone() { return pageColors().bone; },
  get camera() { return pageColors().camera; },
  get light() { return pageColors().light; },
  get drivenPath() { return pageColors().driven; },
  get sourcePath() { return pageColors().source; },
  get selected() { return pageColors().selected; },
  get label() { return pageColors().label; },
  get floor() { return pageColors().floor; },
  get floorLines() { return pageColors().floorLines; },
  get highlight() { return pageColors().highlight; },
  get sky() { return pageColors().sky; },
  get ground() { return pageColors().ground; },
  get sun() { return pageColors().sun; },
};

// Segments as pairs of points, all of one colour.
function lineSegments(points, color) {
  return { points, color };
}

// The item's axes as the host names them: its right is glTF's -X.
function tripod(size) {
  return [
    lineSegments([[0, 0, 0], [-size, 0, 0]], colors.x),
    lineSegments([[0, 0, 0], [0, size, 0]], colors.y),
    lineSegments([[0, 0, 0], [0, 0, size]], colors.z),
  ];
}

// One drawing of coloured segments: an item's whole figure is drawn at once.
function drawing(parts, material) {
  const p = [];
  const c = [];
  for (const { points, color } of parts) {
    const rgb = new THREE.Color(color);
    for (const point of points) {
      p.push(...point);
      c.push(rgb.r, rgb.g, rgb.b);
    }
  }
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.Float32BufferAttribute(p, 3));
  geometry.setAttribute('color', new THREE.Float32BufferAttribute(c, 3));
  return new THREE.LineSegments(geometry, material);
}

// A bone along the item's forward (+Z) axis, `length` long.
function boneShape(length) {
  const w = length * 0.08;
  const r = length * 0.15;
  const ring = [
    [w, w, r],
    [-w, w, r],
    [-w, -w, r],
    [w, -w, r],
  ];
  const points = [];
  for (let i = 0; i < 4; i++) {
    const a = ring[i];
    const b = ring[(i + 1) % 4];
    points.push([0, 0, 0], a, a, [0, 0, length], a, b);
  }
  return lineSegments(points, colors.bone);
}

// A camera's viewing pyramid along its forward axis, with a mark on its top.
function cameraIcon(size, aspect) {
  const d = size * 1.6;
  const h = size * 0.5;
  const w = h * aspect;
  const corners = [
    [w, h, d],
    [-w, h, d],
    [-w, -h, d],
    [w, -h, d],
  ];
  const points = [];
  for (let i = 0; i < 4; i++) points.push([0, 0, 0], corners[i], corners[i], corners[(i + 1) % 4]);
  points.push([w * 0.5, h * 1.1, d], [0, h * 1.6, d], [0, h * 1.6, d], [-w * 0.5, h * 1.1, d]);
  return lineSegments(points, colors.camera);
}

// A light as a small star; distant and spot lights show where they point.
function lightIcon(size, type, cone) {
  const s = size * 0.35;
  const points = [];
  for (const axis of [
    [1, 0, 0],
    [0, 1, 0],
    [0, 0, 1],
    [0.7, 0.7, 0],
    [0.7, -0.7, 0],
  ]) {
    points.push(axis.map((v) => v * s), axis.map((v) => -v * s));
  }
  if (type === 'directional') {
    for (const [x, y] of [
      [0, 0],
      [s, 0],
      [-s, 0],
      [0, s],
      [0, -s],
    ])
      points.push([x, y, 0], [x, y, size * 2]);
  } else if (type === 'spot') {
    const d = size * 2;
    const r = d * Math.tan(cone ?? 0.5);
    for (let i = 0; i < 8; i++) {
      const a = (i / 8) * Math.PI * 2;
      const b = ((i + 1) / 8) * Math.PI * 2;
      points.push([0, 0, 0], [r * Math.cos(a), r * Math.sin(a), d]);
      points.push([r * Math.cos(a), r * Math.sin(a), d], [r * Math.cos(b), r * Math.sin(b), d]);
    }
  }
  return lineSegments(points, colors.light);
}

// Every animated channel of a parsed glTF: the node it moves (its index and
// object in `nodes`), what it moves, its key times and values.
async function animationTracks(gltf, nodes) {
  const tracks = [];
  for (const animation of gltf.parser.json.animations ?? []) {
    const accessor = (index) => gltf.parser.getDependency('accessor', index);
    const samplers = animation.channels.map((channel) => animation.samplers[channel.sampler]);
    const outputs = await Promise.all(samplers.map((sampler) => accessor(sampler.output)));
    const inputs = await Promise.all(samplers.map((sampler) => accessor(sampler.input)));
    animation.channels.forEach((channel, i) => {
      const node = channel.target.node;
      tracks.push({ node, object: nodes[node], path: channel.target.path, times: inputs[i].array, values: outputs[i].array });
    });
  }
  return tracks;
}

// The key at or before `time` in `times`: the one found last time or the
// next (playing goes frame by frame), else by halving. Each channel keeps its
// own keys; the frames between two keys are those interpolation gives.
function keyBefore(track, time) {
  const { times } = track;
  let low = 0;
  let high = times.length - 1;
  if (time >= times[high]) return high;
  for (const hint of [track.hint ?? 0, (track.hint ?? 0) + 1]) {
    if (hint < high && times[hint] <= time && time < times[hint + 1]) return (track.hint = hint);
  }
  while (high - low > 1) {
    const mid = (low + high) >> 1;
    if (times[mid] <= time) low = mid;
    else high = mid;
  }
  return (track.hint = low);
}

// Sets `target` (a Vector3 or Quaternion) to the track's value at `time`, as
// glTF's LINEAR interpolation gives it.
function sampleTrack(track, time, target) {
  const { times, values, path } = track;
  const width = path === 'rotation' ? 4 : 3;
  const k = keyBefore(track, time);
  if (k + 1 >= times.length || time <= times[k]) {
    target.fromArray(values, k * width);
    return;
  }
  const s = (time - times[k]) / (times[k + 1] - times[k]);
  if (width === 4) {
    THREE.Quaternion.slerpFlat(scratch, 0, values, k * 4, values, (k + 1) * 4, s);
    target.fromArray(scratch);
  } else {
    for (let c = 0; c < 3; c++) scratch[c] = values[k * 3 + c] + (values[(k + 1) * 3 + c] - values[k * 3 + c]) * s;
    target.fromArray(scratch);
  }
}
const scratch = [0, 0, 0, 0];

// A path without the points that stand within `tolerance` of the line drawn
// without them (Douglas and Peucker: every point left out stands that near
// the drawn line), kept per path: what is drawn looks the same, at a fraction
// of the vertices (a held item's thousand frames are one point).
const drawnPaths = new WeakMap();
function drawnPath(path, tolerance) {
  const known = drawnPaths.get(path);
  if (known?.tolerance === tolerance) return known.points;
  const count = path.length / 3;
  const keep = new Uint8Array(count);
  // How far point b stands from the segment a..c.
  const off = (a, b, c) => {
    let ab = 0;
    let ac = 0;
    let dot = 0;
    for (let i = 0; i < 3; i++) {
      const u = path[b * 3 + i] - path[a * 3 + i];
      const v = path[c * 3 + i] - path[a * 3 + i];
      ab += u * u;
      ac += v * v;
      dot += u * v;
    }
    const t = ac === 0 ? 0 : Math.min(1, Math.max(0, dot / ac));
    return Math.sqrt(Math.max(0, ab - 2 * t * dot + t * t * ac));
  };
  keep[0] = keep[count - 1] = 1;
  const spans = count > 2 ? [[0, count - 1]] : [];
  while (spans.length) {
    const [from, to] = spans.pop();
    let far = -1;
    let most = tolerance;
    for (let k = from + 1; k < to; k++) {
      const d = off(from, k, to);
      if (d > most) {
        most = d;
        far = k;
      }
    }
    if (far < 0) continue;
    keep[far] = 1;
    if (far - from > 1) spans.push([from, far]);
    if (to - far > 1) spans.push([far, to]);
  }
  const points = [];
  for (let k = 0; k < count; k++) if (keep[k]) points.push(path[k * 3], path[k * 3 + 1], path[k * 3 + 2]);
  const drawn = new Float32Array(points);
  drawnPaths.set(path, { tolerance, points: drawn });
  return drawn;
}

// The paths of `indices` (model indices, each with a path) as one drawing
// of line segments.
function pathDrawing(indices, model, color, tolerance) {
  const paths = indices.map((index) => drawnPath(model.pathOf(index), tolerance));
  const position = new Float32Array(paths.reduce((n, path) => n + path.length, 0));
  const pairs = [];
  let start = 0;
  for (const path of paths) {
    position.set(path, start * 3);
    for (let k = 1; k < path.length / 3; k++) pairs.push(start + k - 1, start + k);
    start += path.length / 3;
  }
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.BufferAttribute(position, 3));
  geometry.setIndex(pairs);
  const lines = new THREE.LineSegments(geometry, new THREE.LineBasicMaterial({ color, transparent: true, opacity: 0.8 }));
  lines.frustumCulled = false;
  return lines;
}

// The page's own light: the host's lights are not this page's lighting.
function lighting() {
  const group = new THREE.Group();
  group.add(new THREE.HemisphereLight(colors.sky, colors.ground, 1.6));
  const sun = new THREE.DirectionalLight(colors.sun, 1.8);
  sun.position.set(-0.4, 1, -0.7);
  group.add(sun);
  return group;
}

export class SceneView {
  constructor(container, model) {
    this.container = container;
    this.model = model;
    this.selected = -1;
    this.onSelect = () => {};
    this.showLabels = true;
    this.showTripods = true;
    this.needsRender = true;
    this.renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
    this.renderer.setPixelRatio(window.devicePixelRatio || 1);
    this.renderer.setClearColor(colors.background);
    container.appendChild(this.renderer.domElement);
    this.labels = document.createElement('canvas');
    this.labels.className = 'labels';
    container.appendChild(this.labels);
    this.scene = new THREE.Scene();
    this.camera = new THREE.PerspectiveCamera(40, 1, 0.01, 1000);
    this.controls = new OrbitControls(this.camera, this.renderer.domElement);
    this.controls.addEventListener('change', () => this.requestRender());
    new ResizeObserver(() => this.resize()).observe(container);
    this.pickStart = null;
    this.renderer.domElement.addEventListener('pointerdown', (e) => (this.pickStart = [e.clientX, e.clientY]));
    this.renderer.domElement.addEventListener('pointerup', (e) => this.pick(e));
  }

  async load() {
    const gltf = await new GLTFLoader().parseAsync(this.model.gltf, '');
    const nodes = [];
    gltf.parser.associations.forEach((mapping, object) => {
      if (object.isObject3D && mapping.nodes !== undefined) nodes[mapping.nodes] = object;
    });
    this.nodes = nodes;
    this.root = gltf.scene;
    this.scene.add(this.root);
    this.itemObjects = this.model.items.map((item) => nodes[item.node]);
    this.tracks = await animationTracks(gltf, nodes);
    this.replaceTracks(this.model.tracks);
    // The host's lights are not this page's lighting.
    this.root.traverse((object) => {
      if (object.isLight) object.visible = false;
    });
    this.scene.add(lighting());
    this.findMeshes(gltf);
    this.frameBounds();
    this.decorate();
    this.resize();
    this.loop();
  }

  // Each item's mesh node (its "meshOf" extras), and the item of each drawn mesh.
  findMeshes(gltf) {
    const byId = new Map(this.model.items.map((item, index) => [item.id, index]));
    this.meshOf = new Map();
    this.itemOfMesh = new Map();
    (gltf.parser.json.nodes ?? []).forEach((node, n) => {
      const index = byId.get(node.extras?.meshOf);
      if (index === undefined || !this.nodes[n]) return;
      const meshes = [];
      this.nodes[n].traverse((object) => {
        if (object.isMesh) meshes.push(object);
      });
      this.meshOf.set(index, meshes);
      for (const mesh of meshes) this.itemOfMesh.set(mesh, index);
    });
  }

  // The selected item's mesh lit up in its own copy of its materials, the
  // others as the file has them.
  highlight(index) {
    for (const [mesh, material] of this.highlighted ?? []) mesh.material = material;
    this.highlighted = [];
    for (const mesh of this.meshOf?.get(index) ?? []) {
      this.highlighted.push([mesh, mesh.material]);
      mesh.material = mesh.material.clone();
      mesh.material.emissive = new THREE.Color(colors.highlight);
    }
  }

  // The scene's size from every item's place at five frames across the range.
  frameBounds() {
    const box = new THREE.Box3();
    const point = new THREE.Vector3();
    const last = this.model.frames.count - 1;
    for (const k of [0, 0.25, 0.5, 0.75, 1].map((f) => Math.round(f * last))) {
      this.setFrame(k);
      this.root.updateMatrixWorld(true);
      for (const object of this.itemObjects) box.expandByPoint(object.getWorldPosition(point));
    }
    this.setFrame(0);
    this.root.updateMatrixWorld(true);
    for (const meshes of this.meshOf.values()) for (const mesh of meshes) box.expandByObject(mesh);
    if (box.isEmpty()) box.set(new THREE.Vector3(-1, -1, -1), new THREE.Vector3(1, 1, 1));
    const sphere = box.getBoundingSphere(new THREE.Sphere());
    this.radius = Math.max(sphere.radius, 1);
    this.center = sphere.center;
    this.camera.near = this.radius / 1000;
    this.camera.far = this.radius * 100;
    this.camera.updateProjectionMatrix();
    // From behind and above the host's forward axis, a little to its left: the
    // host's own view of the scene.
    const direction = new THREE.Vector3(0.45, 0.55, -1).normalize();
    this.camera.position.copy(this.center).addScaledVector(direction, this.radius * 2.6);
    this.controls.target.copy(this.center);
    this.controls.update();
    const step = niceStep(this.radius * 2.5, 10);
    const size = step * 14;
    const grid = new THREE.GridHelper(size, 14, colors.floor, colors.floorLines);
    grid.position.set(Math.round(this.center.x / step) * step, 0, Math.round(this.center.z / step) * step);
    this.scene.add(grid);
  }

  decorate() {
    const size = this.radius * 0.06;
    const material = new THREE.LineBasicMaterial({ vertexColors: true });
    const axes = tripod(size);
    const plain = drawing(axes, material);
    this.tripods = [];
    this.model.items.forEach((item, index) => {
      const object = this.itemObjects[index];
      const parts = [];
      if (item.kind === 'bone') parts.push(boneShape(item.restLength ?? 1));
      const lens = object.children.find((child) => child.isCamera);
      if (lens) parts.push(cameraIcon(size * 1.5, lens.aspect));
      const light = object.children.find((child) => child.isLight);
      if (light) {
        const type = light.isDirectionalLight ? 'directional' : light.isSpotLight ? 'spot' : 'point';
        parts.push(lightIcon(size * 1.5, type, light.angle));
      }
      const figure = parts.length ? drawing([...axes, ...parts], material) : new THREE.LineSegments(plain.geometry, material);
      figure.visible = this.showTripods;
      this.tripods.push(figure);
      object.add(figure);
    });
  }

  setTripodsVisible(visible) {
    this.showTripods = visible;
    for (const figure of this.tripods ?? []) figure.visible = visible;
    this.requestRender();
  }

  // Nodes' keys that stand in for the glb's: [{ node, path, times, values }],
  // every channel of each node named.
  replaceTracks(tracks = []) {
    if (!tracks.length) return;
    const nodes = new Set(tracks.map((track) => track.node));
    this.tracks = this.tracks.filter((track) => !nodes.has(track.node));
    for (const track of tracks) this.tracks.push({ ...track, object: this.nodes[track.node] });
  }

  // A new model of the same scene: the same nodes, new motion and paths. One
  // with the same glb changes the nodes' keys it names, and the paths.
  async setModel(model) {
    const before = this.model;
    this.model = model;
    if (model.gltf === before.gltf) {
      this.replaceTracks(model.tracks);
      if (model.hasSeries) this.addPaths();
      this.requestRender();
      return;
    }
    const gltf = await new GLTFLoader().parseAsync(model.gltf, '');
    // The new file's nodes keep their places and rest poses: its samples pose ours.
    const rest = [];
    gltf.parser.associations.forEach((mapping, object) => {
      if (object.isObject3D && mapping.nodes !== undefined) rest[mapping.nodes] = object;
    });
    rest.forEach((object, n) => {
      const own = this.nodes[n];
      if (!object || !own) return;
      own.position.copy(object.position);
      own.quaternion.copy(object.quaternion);
      own.scale.copy(object.scale);
    });
    this.tracks = (await animationTracks(gltf, rest)).map((track) => ({ ...track, object: this.nodes[track.node] }));
    this.replaceTracks(model.tracks);
    if (model.hasSeries) this.addPaths();
    this.requestRender();
  }

  // The paths, once the model has them: the driven items' in one drawing,
  // their sources' in another, so that thousands of paths cost two draws a
  // frame and a change of one draws them again at once.
  addPaths() {
    const visible = this.paths ? this.paths.visible : this.pathsVisible ?? true;
    if (this.paths) {
      this.scene.remove(this.paths);
      for (const lines of this.paths.children) {
        lines.geometry.dispose();
        lines.material.dispose();
      }
    }
    const drivenItems = new Set(this.model.lanes.map((lane) => lane.item));
    const kinds = [[], []];
    this.model.items.forEach((item, index) => {
      if (this.model.pathOf(index)) kinds[drivenItems.has(index) ? 0 : 1].push(index);
    });
    this.paths = new THREE.Group();
    // A hundred-thousandth of the scene's size: a two-hundredth of a pixel in the first view.
    const tolerance = this.radius * 1e-5;
    this.paths.add(pathDrawing(kinds[0], this.model, colors.drivenPath, tolerance), pathDrawing(kinds[1], this.model, colors.sourcePath, tolerance));
    this.paths.visible = visible;
    this.scene.add(this.paths);
  }

  setPathsVisible(visible) {
    this.pathsVisible = visible;
    if (this.paths) this.paths.visible = visible;
    this.requestRender();
  }

  setLabelsVisible(visible) {
    this.showLabels = visible;
    this.requestRender();
  }

  // Poses every animated node at frame index k, from the glTF's own keys at
  // that frame's time.
  setFrame(k) {
    const time = Math.fround((k * this.model.frames.step) / this.model.framesPerSecond);
    for (const track of this.tracks) {
      const { object, path } = track;
      const target = path === 'translation' ? object.position : path === 'rotation' ? object.quaternion : object.scale;
      sampleTrack(track, time, target);
    }
    this.requestRender();
  }

  select(index) {
    this.selected = index;
    this.highlight(index);
    this.requestRender();
  }

  // Where the item stands on the screen, in CSS pixels, or null behind the camera.
  screenPosition(index) {
    return this.screenPositionOfPoint(this.itemObjects[index].getWorldPosition(new THREE.Vector3()));
  }

  // Where a point of the scene (glTF's frame) stands on the screen.
  screenPositionOfPoint(point) {
    const p = point.clone().project(this.camera);
    if (p.z > 1 || p.z < -1) return null;
    const { clientWidth: w, clientHeight: h } = this.renderer.domElement;
    return [((p.x + 1) / 2) * w, ((1 - p.y) / 2) * h];
  }

  pick(event) {
    if (!this.pickStart) return;
    const moved = Math.hypot(event.clientX - this.pickStart[0], event.clientY - this.pickStart[1]);
    this.pickStart = null;
    if (moved > 4) return;
    const rect = this.renderer.domElement.getBoundingClientRect();
    const x = event.clientX - rect.left;
    const y = event.clientY - rect.top;
    let best = -1;
    let bestDistance = 14;
    // A mesh under the pointer, unless an item's mark stands nearer.
    const pointer = new THREE.Vector2((x / rect.width) * 2 - 1, 1 - (y / rect.height) * 2);
    const ray = new THREE.Raycaster();
    ray.setFromCamera(pointer, this.camera);
    const [hit] = ray.intersectObjects([...this.itemOfMesh.keys()], false);
    if (hit) best = this.itemOfMesh.get(hit.object);
    this.model.items.forEach((_, index) => {
      const s = this.screenPosition(index);
      if (!s) return;
      const d = Math.hypot(s[0] - x, s[1] - y);
      if (d < bestDistance) {
        bestDistance = d;
        best = index;
      }
    });
    if (best >= 0) this.onSelect(best);
  }

  resize() {
    const { clientWidth: w, clientHeight: h } = this.container;
    if (w === 0 || h === 0) return;
    this.renderer.setSize(w, h);
    const ratio = window.devicePixelRatio || 1;
    this.labels.width = w * ratio;
    this.labels.height = h * ratio;
    this.labels.style.width = `${w}px`;
    this.labels.style.height = `${h}px`;
    this.camera.aspect = w / h;
    this.camera.updateProjectionMatrix();
    this.requestRender();
  }

  requestRender() {
    this.needsRender = true;
  }

  loop() {
    const tick = () => {
      if (this.needsRender) this.renderNow();
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }

  renderNow() {
    this.needsRender = false;
    this.renderer.render(this.scene, this.camera);
    this.drawLabels();
  }

  // Names beside the items; where names would cover each other the selected
  // item, driven items and sources go first.
  drawLabels() {
    const ctx = this.labels.getContext('2d');
    const ratio = window.devicePixelRatio || 1;
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.clearRect(0, 0, this.labels.width, this.labels.height);
    if (!this.showLabels) return;
    const order = this.labelOrder ?? (this.labelOrder = this.rankLabels());
    const taken = [];
    ctx.font = '12px system-ui, sans-serif';
    ctx.textBaseline = 'middle';
    for (const index of [this.selected, ...order]) {
      if (index < 0) continue;
      if (index === this.selected && taken.length) continue;
      const s = this.screenPosition(index);
      if (!s) continue;
      const item = this.model.items[index];
      item.labelWidth ??= ctx.measureText(item.name).width;
      // Beside the item, else just below or above it.
      const free = (box) => !taken.some((b) => b[0] < box[2] && box[0] < b[2] && b[1] < box[3] && box[1] < b[3]);
      let box = null;
      for (const dy of [0, 14, -14]) {
        const candidate = [s[0] + 6, s[1] + dy - 7, s[0] + 10 + item.labelWidth, s[1] + dy + 7];
        if (index === this.selected || free(candidate)) {
          box = candidate;
          break;
        }
      }
      if (!box) continue;
      taken.push(box);
      ctx.fillStyle = index === this.selected ? colors.selected : item.driven ? colors.drivenPath : colors.label;
      ctx.fillText(item.name, box[0] + 2, box[1] + 7);
    }
  }

  rankLabels() {
    const sources = new Set();
    for (const lane of this.model.lanes) for (const e of lane.events) if (e.sourceItem !== null) sources.add(e.sourceItem);
    const rank = (index) => (this.model.items[index].driven ? 0 : sources.has(index) ? 1 : 2);
    return this.model.items.map((_, i) => i).sort((a, b) => rank(a) - rank(b) || a - b);
  }
}
