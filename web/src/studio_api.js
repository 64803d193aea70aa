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

  // { status, body } of a POST of `body` as JSON.
  async post(path, body = {}) {
    const response = await fetch(path, { method: 'POST', headers: this.headers(true), body: JSON.stringify(body) });
    return { status: response.status, body: await response.json() };
  }

  // Makes this page the editor when no other page edits; its role. The key
  // stays with the browser tab, so that reloading the editing page edits on.
  async claim() {
    const kept = `vestrow-editor-${location.port}`;
    this.editor = this.editor || sessionStorage.getItem(kept) || '';
    const { body } = await this.post('/api/claim');
    this.editor = body.editor ?? '';
    if (this.editor) sessionStorage.setItem(kept, this.editor);
    return body.role;
  }
}
