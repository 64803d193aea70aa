// The 3D view: the exported glTF posed at a frame of the range, every item as
// a small tripod with its name, bones as bone shapes, cameras and lights as
// icons, a ground grid, the motion paths of driven items and their sources;
// orbit (left drag), pan (right drag), zoom (wheel); a click selects the item
// nearest to it.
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
// object in `nodes`), what it moves, its samples.
async function animationTracks(gltf, nodes) {
  const tracks = [];
  for (const animation of gltf.parser.json.animations ?? []) {
    const accessors = await Promise.all(
      animation.channels.map((channel) => gltf.parser.getDependency('accessor', animation.samplers[channel.sampler].output)),
    );
    animation.channels.forEach((channel, i) => {
      const node = channel.target.node;
      tracks.push({ node, object: nodes[node], path: channel.target.path, values: accessors[i].array });
    });
  }
  return tracks;
}

export class SceneView {
  constructor(container, model) {
    this.container = container;
    this.model = model;
    this.selected = -1;
    this.onSelect = () => {};
    this.showLabels = true;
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
    // The host's lights are not this page's lighting.
    this.root.traverse((object) => {
      if (object.isLight) object.visible = false;
    });
    this.frameBounds();
    this.decorate();
    this.resize();
    this.loop();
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
      object.add(parts.length ? drawing([...axes, ...parts], material) : new THREE.LineSegments(plain.geometry, material));
    });
  }

  // A new model of the same scene: the same nodes, new motion and paths.
  async setModel(model) {
    this.model = model;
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
    if (model.hasSeries) this.addPaths();
    this.requestRender();
  }

  // The paths, once the model has them.
  addPaths() {
    const visible = this.paths ? this.paths.visible : this.pathsVisible ?? true;
    if (this.paths) this.scene.remove(this.paths);
    this.paths = new THREE.Group();
    this.paths.visible = visible;
    const drivenItems = new Set(this.model.lanes.map((lane) => lane.item));
    this.model.items.forEach((item, index) => {
      const path = this.model.pathOf(index);
      if (!path) return;
      const geometry = new THREE.BufferGeometry();
      geometry.setAttribute('position', new THREE.Float32BufferAttribute(path, 3));
      const color = drivenItems.has(index) ? colors.drivenPath : colors.sourcePath;
      this.paths.add(new THREE.Line(geometry, new THREE.LineBasicMaterial({ color, transparent: true, opacity: 0.8 })));
    });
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

  // Poses every animated node at frame index k, from the glTF's own samples.
  setFrame(k) {
    for (const { object, path, values } of this.tracks) {
      if (path === 'translation') object.position.fromArray(values, k * 3);
      else if (path === 'rotation') object.quaternion.fromArray(values, k * 4);
      else if (path === 'scale') object.scale.fromArray(values, k * 3);
    }
    this.requestRender();
  }

  select(index) {
    this.selected = index;
    this.requestRender();
  }

  // Where the item stands on the screen, in CSS pixels, or null behind the camera.
  screenPosition(index) {
    const p = this.itemObjects[index].getWorldPosition(new THREE.Vector3()).project(this.camera);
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
