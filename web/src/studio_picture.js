// The settings panel's picture, drawn by a worker of its own into the page's
// canvas. Chromium holds every task of a page after a press of the pointer
// until it has drawn its next frame, so a picture that came back within a few
// milliseconds would reach the page's script only then and the screen a frame
// later. The worker is not held: it sends the panel's actions, draws the
// picture of each answer as it comes, and only then hands the answer on.

// The worker's whole program. Pictures are drawn in version order: an older
// one that comes late is dropped.
const workerProgram = `
let canvas = null;
let drawn = 0;
// Tells the page each version is done with: drawn, or passed over for a newer one.
const done = (version) => postMessage({ painted: version, at: performance.timeOrigin + performance.now() });
async function draw(version, png, width, height) {
  if (version <= drawn) return done(version);
  const bitmap = await createImageBitmap(png);
  if (version <= drawn) {
    bitmap.close();
    return done(version);
  }
  drawn = version;
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  canvas.getContext('2d').drawImage(bitmap, 0, 0);
  bitmap.close();
  requestAnimationFrame(() => done(version));
}
const bytes = (base64) => new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], { type: 'image/png' });
onmessage = async ({ data }) => {
  try {
    if (data.canvas) canvas = data.canvas;
    if (data.draw) await draw(data.draw.version, bytes(data.draw.png), data.draw.width, data.draw.height);
    if (data.fetch) {
      const { url, headers, version, width, height } = data.fetch;
      const response = await fetch(url, { headers, cache: 'no-store' });
      if (response.ok) await draw(version, await response.blob(), width, height);
      else done(version);
    }
    if (data.post) {
      const response = await fetch(data.post.url, { method: 'POST', headers: data.post.headers, body: data.post.body });
      const body = await response.json();
      const panel = body.panel;
      // Handed on first: the page need not wait for the picture's decoding.
      postMessage({ answer: data.id, status: response.status, body });
      if (panel?.png) await draw(panel.version, bytes(panel.png), panel.width, panel.height);
      else if (panel) done(panel.version);
    }
  } catch (error) {
    if (data.post) postMessage({ failed: data.id, error: String(error) });
    const version = data.draw?.version ?? data.fetch?.version;
    if (version) done(version);
  }
};
`;

export class PanelPicture {
  constructor(parent) {
    this.canvas = document.createElement('canvas');
    parent.append(this.canvas);
    this.worker = new Worker(URL.createObjectURL(new Blob([workerProgram], { type: 'text/javascript' })));
    const offscreen = this.canvas.transferControlToOffscreen();
    this.worker.postMessage({ canvas: offscreen }, [offscreen]);
    this.waiting = new Map();
    this.asked = 0;
    this.paintedVersion = 0;
    this.onPainted = () => {};
    this.worker.onmessage = ({ data }) => this.heard(data);
  }

  heard(data) {
    if (data.painted) {
      this.paintedVersion = Math.max(this.paintedVersion, data.painted);
      this.canvas.dataset.pictureVersion = this.paintedVersion;
      this.onPainted(data.painted, data.at - performance.timeOrigin);
      return;
    }
    const id = data.answer ?? data.failed;
    const waiting = this.waiting.get(id);
    if (!waiting) return;
    this.waiting.delete(id);
    if (data.failed) waiting.reject(new Error(data.error));
    else waiting.resolve({ status: data.status, body: data.body });
  }

  // Sizes the canvas on the page to the panel's picture.
  size(width, height) {
    if (this.canvas.style.width !== `${width}px`) this.canvas.style.width = `${width}px`;
    if (this.canvas.style.height !== `${height}px`) this.canvas.style.height = `${height}px`;
  }

  // Draws the picture of `panel` from its PNG (base64).
  draw(panel) {
    this.size(panel.width, panel.height);
    this.worker.postMessage({ draw: { version: panel.version, png: panel.png, width: panel.width, height: panel.height } });
  }

  // Fetches the picture of `panel`'s version from the server and draws it.
  fetch(panel, headers) {
    this.size(panel.width, panel.height);
    const url = `${location.origin}/api/panel/picture?version=${panel.version}`;
    this.worker.postMessage({ fetch: { url, headers, version: panel.version, width: panel.width, height: panel.height } });
  }

  // { status, body } of a POST of `body` (JSON) made by the worker, which
  // draws the answer's picture as soon as it has handed the answer on.
  post(path, headers, body) {
    const id = ++this.asked;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject });
      this.worker.postMessage({ id, post: { url: `${location.origin}${path}`, headers, body: JSON.stringify(body) } });
    });
  }
}
