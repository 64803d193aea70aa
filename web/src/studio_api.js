// The studio's server as the page talks to it: every request carries the token
// the page's address holds (X-Vestrow-Token), and, once this page edits, the
// editing key the server gave it (X-Vestrow-Editor).
export class StudioApi {
  constructor(token) {
    this.token = token;
    this.editor = '';
  }

  headers(json) {
    const headers = { 'X-Vestrow-Token': this.token };
    if (this.editor) headers['X-Vestrow-Editor'] = this.editor;
    if (json) headers['Content-Type'] = 'application/json';
    return headers;
  }

  // The answer of a GET as JSON; throws with the server's reason.
  async get(path) {
    const response = await fetch(path, { headers: this.headers(false), cache: 'no-store' });
    const body = await response.json();
    if (!response.ok) throw new Error(body.error ?? `${path}: ${response.status}`);
    return body;
  }

  // The answer of a GET as bytes; throws with the server's reason (its status
  // on the error as `status`).
  async bytes(path) {
    const response = await fetch(path, { headers: this.headers(false), cache: 'no-store' });
    if (!response.ok) {
      const body = await response.json().catch(() => ({}));
      throw Object.assign(new Error(body.error ?? `${path}: ${response.status}`), { status: response.status });
    }
    return response.arrayBuffer();
  }

  // The open panel's picture of `version` as a Blob; null when the panel has
  // moved on from it (or closed).
  async picture(version) {
    const response = await fetch(`/api/panel/picture?version=${version}`, { headers: this.headers(false), cache: 'no-store' });
    return response.ok ? response.blob() : null;
  }

  // { status, body } of a POST of `body` as JSON.
  async post(path, body = {}) {
    const response = await fetch(path, { method: 'POST', headers: this.headers(true), body: JSON.stringify(body) });
    return { status: response.status, body: await response.json() };
  }

  // Makes this page the editor when no other page edits, or (`takeOver`, once
  // the person said so) from the page that edits; its role. The key lives in
  // this page load alone: a duplicated tab or a window it opens is a page of
  // its own, which watches.
  async claim(takeOver = false) {
    const { body } = await this.post('/api/claim', takeOver ? { takeOver: true } : {});
    this.editor = body.editor ?? '';
    return body.role;
  }

  // The page goes (closed, reloaded): editing is left for the next page at once.
  release() {
    if (!this.editor) return;
    fetch('/api/release', { method: 'POST', keepalive: true, headers: this.headers(true), body: '{}' }).catch(() => {});
  }
}
