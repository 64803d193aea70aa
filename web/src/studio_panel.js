// The module's settings panel in the page: the picture the stand-in host's
// renderer draws, over the scene as a host's modal panel is. Every press of
// the pointer is sent where it fell (picture pixels); the server's toolkit
// finds what is there and does it. Its answer may ask the page to let the
// person type into a number field, choose from a list, read the module's
// boxes or answer a file request; what the person then does goes back as one
// more action. A drag on a slider is a press where it started and one where it
// ended. Pages that watch see the panel but cannot operate it.
import { askFile, showBox, showScript } from './studio_dialogs.js';
import { element } from './viewer.js';
import { PanelPicture } from './studio_picture.js';

// The control a panel lists as standing at window point (x, y).
function controlAt(panel, x, y) {
  let found = null;
  for (const c of panel.controls) {
    const r = c.rect ?? c;
    if (x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h) found = c;
  }
  return found;
}

export class PanelWindow {
  // `onClosed(answer)` when OK or Cancel closed the panel.
  constructor(api, onClosed) {
    this.api = api;
    this.onClosed = onClosed;
    this.panel = null;
    this.busy = false;
    this.editing = true;
    this.shade = element('div', 'studio-shade panel-shade');
    this.shade.hidden = true;
    this.window = element('div', 'panel-window', this.shade);
    this.window.tabIndex = -1;
    this.caption = element('div', 'panel-caption', this.window);
    this.picture = element('div', 'panel-picture', this.window);
    this.drawing = new PanelPicture(this.picture);
    this.drawing.onPainted = (version, at) => this.picturePainted(version, at);
    this.image = this.drawing.canvas;
    this.image.setAttribute('role', 'img');
    this.image.setAttribute('aria-label', 'the settings panel');
    this.pictureWaits = [];
    const foot = element('div', 'panel-foot', this.window);
    this.note = element('span', 'panel-note', foot);
    const script = element('button', null, foot, 'Script so far');
    script.type = 'button';
    script.title = 'The actions done in this panel, as a panel script';
    script.addEventListener('click', () => showScript(this.scriptText()));
    document.body.append(this.shade);
    // Space and the arrows play the timeline: not while the panel is open.
    // Escape cancels the panel, as a host's Cancel does.
    this.window.addEventListener('keydown', (event) => {
      event.stopPropagation();
      if (event.key === 'Escape' && this.editing && !this.picture.querySelector('.panel-overlay')) {
        event.preventDefault();
        this.cancel();
      }
    });
    this.makeMovable();
    this.image.addEventListener('pointerdown', (event) => this.press(event));
    this.image.addEventListener('pointerup', (event) => this.release(event));
    this.image.addEventListener('pointermove', (event) => this.hover(event));
  }

  // The caption drags the panel's window about the page.
  makeMovable() {
    this.caption.title = 'Drag to move the panel';
    this.caption.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return;
      event.preventDefault();
      this.caption.setPointerCapture(event.pointerId);
      const [x0, y0] = [event.clientX - (this.offset?.[0] ?? 0), event.clientY - (this.offset?.[1] ?? 0)];
      const move = (e) => {
        this.offset = [e.clientX - x0, e.clientY - y0];
        this.window.style.transform = `translate(${this.offset[0]}px, ${this.offset[1]}px)`;
      };
      const up = () => {
        this.caption.removeEventListener('pointermove', move);
        this.caption.removeEventListener('pointerup', up);
      };
      this.caption.addEventListener('pointermove', move);
      this.caption.addEventListener('pointerup', up);
    });
  }

  // Presses the panel's Cancel.
  cancel() {
    const c = this.panel?.controls.find((entry) => entry.name === 'cancel');
    if (c) this.act({ type: 'click', x: c.rect.x + Math.floor(c.rect.w / 2), y: c.rect.y + Math.floor(c.rect.h / 2) });
  }

  get open() {
    return !this.shade.hidden;
  }

  scriptText() {
    return this.panel ? `# the panel of "${this.panel.item}", still open\n${this.panel.lines}` : '';
  }

  // Shows `panel` as the server drew it (newer versions only). An action's
  // answer carries its picture (`png`); the state that every page waits for
  // names it by version alone, and a page that does not show that picture
  // yet fetches it, unless its own action's answer is on the way with it.
  show(panel) {
    if (!panel) return this.hide();
    const same = this.panel && this.open && this.panel.item === panel.item;
    const older = same && panel.version < this.panel.version;
    const known = same && panel.version === this.panel.version && Boolean(panel.fileDialog) === Boolean(this.panel.fileDialog);
    if (older || (known && (this.pictureVersion === panel.version || !panel.png))) {
      this.answerLeftFile(panel);
      return;
    }
    this.panel = panel;
    this.shade.hidden = false;
    this.caption.textContent = `Settings panel of \u201C${panel.item}\u201D, opened at frame ${panel.frame}` +
      (this.editing ? '' : ' \u2014 another page operates it; this one watches');
    if (panel.png) this.showPicture(panel, false);
    else if (!panel.pictureError && this.pictureVersion !== panel.version && !this.busy) this.showPicture(panel, true);
    else this.drawing.size(panel.width, panel.height);
    if (this.picture.style.width !== `${panel.width}px`) this.picture.style.width = `${panel.width}px`;
    this.window.dataset.version = panel.version;
    const lines = panel.lines.split('\n').filter(Boolean).length;
    this.note.textContent = panel.pictureError || `${lines} action${lines === 1 ? '' : 's'} done`;
    if (!this.window.contains(document.activeElement) && !document.querySelector('.dialog-shade')) this.window.focus();
    this.answerLeftFile(panel);
  }

  // Puts the panel's picture on the screen: from its PNG, or (`fetched`)
  // from the server by its version. `painted` is resolved once it is there:
  // the scene's update waits for it.
  showPicture(panel, fetched) {
    this.pictureVersion = panel.version;
    // Never waited for long: a picture the worker cannot draw holds nothing up.
    this.painted = new Promise((resolve) => {
      this.pictureWaits.push({ version: panel.version, resolve });
      setTimeout(resolve, 1000);
    });
    if (fetched) this.drawing.fetch(panel, this.api.headers(false));
    else this.drawing.draw(panel);
  }

  // The worker drew the picture of `version` (and a frame went by) at `at`.
  picturePainted(version, at) {
    this.pictureWaits = this.pictureWaits.filter((wait) => wait.version > version || void wait.resolve());
    this.image.dispatchEvent(new CustomEvent('picture', { detail: { version, at } }));
  }

  // A file request left open by a page that went is this page's to answer.
  answerLeftFile(panel) {
    if (panel.fileDialog && this.editing && !this.busy && !this.asking) this.answerFile(panel.fileDialog);
  }

  // Asks the person for the file the module's request wants; follows the answer.
  async answerFile(request) {
    this.asking = true;
    let path;
    try {
      path = await askFile(request);
    } finally {
      this.asking = false;
    }
    const answer = await this.api.post('/api/file', path === null ? { cancel: true } : { path });
    return this.follow(answer.status, answer.body);
  }

  hide() {
    this.dropOverlays();
    this.shade.hidden = true;
    this.panel = null;
    this.pictureVersion = 0;
    for (const wait of this.pictureWaits) wait.resolve();
    this.pictureWaits = [];
  }

  point(event) {
    const rect = this.image.getBoundingClientRect();
    const scale = this.panel.width / rect.width;
    return [Math.floor((event.clientX - rect.left) * scale), Math.floor((event.clientY - rect.top) * scale)];
  }

  hover(event) {
    if (!this.panel) return;
    const [x, y] = this.point(event);
    const c = controlAt(this.panel, x, y);
    this.image.title = c ? (c.name ? `${c.kind} \u201C${c.name}\u201D` : c.kind) : '';
  }

  press(event) {
    if (!this.editing || !this.panel || event.button !== 0) return;
    event.preventDefault();
    this.image.setPointerCapture(event.pointerId);
    this.down = this.point(event);
  }

  async release(event) {
    if (!this.down) return;
    const [x0, y0] = this.down;
    const [x1] = this.point(event);
    this.down = null;
    const answer = await this.act({ type: 'click', x: x0, y: y0 });
    // A drag that started on a slider moves it to where it ended.
    if (answer?.hit === 'slider' && Math.abs(x1 - x0) >= 2) await this.act({ type: 'click', x: x1, y: y0 });
  }

  // Sends one action and follows what it asks; its answer.
  async act(action) {
    if (this.busy) return null;
    this.busy = true;
    this.dropOverlays();
    try {
      const { status, body } = await this.drawing.post('/api/panel/act', this.api.headers(true), action);
      return await this.follow(status, body);
    } finally {
      this.busy = false;
    }
  }

  async follow(status, body) {
    if (status !== 200) {
      this.note.textContent = `not done: ${body.error}`;
      this.window.dataset.refused = body.error;
      return null;
    }
    delete this.window.dataset.refused;
    if (body.closed) {
      this.hide();
      await this.onClosed(body);
      return body;
    }
    if (body.fileDialog) {
      this.asking = true;
      if (body.panel) this.show(body.panel);
      return this.answerFile(body.fileDialog);
    }
    if (body.panel) this.show(body.panel);
    for (const box of body.panel?.boxes ?? []) await showBox(box);
    if (body.focus) this.editField(body.focus);
    if (body.menu) this.openMenu(body.menu);
    return body;
  }

  dropOverlays() {
    for (const overlay of this.picture.querySelectorAll('.panel-overlay')) overlay.remove();
  }

  place(overlay, rect) {
    overlay.style.left = `${rect.x}px`;
    overlay.style.top = `${rect.y}px`;
    overlay.style.width = `${rect.w}px`;
  }

  // A number field takes the keyboard: Enter or leaving it enters the text,
  // Tab enters it and goes on to the next field (Shift+Tab: the one before);
  // Escape leaves it as it was.
  editField(focus) {
    const input = element('input', 'panel-overlay panel-field', this.picture);
    input.type = 'text';
    input.value = focus.text;
    input.spellcheck = false;
    input.dataset.name = focus.name;
    this.place(input, focus.rect);
    input.style.height = `${focus.rect.h}px`;
    let done = false;
    const enter = async () => {
      if (done) return;
      done = true;
      input.remove();
      if (input.value.trim() !== '' && input.value !== focus.text) {
        await this.act({ type: 'type', x: focus.x, y: focus.y, text: input.value });
      }
    };
    input.addEventListener('keydown', async (event) => {
      if (event.key === 'Enter') {
        event.preventDefault();
        await enter();
      } else if (event.key === 'Tab') {
        event.preventDefault();
        await enter();
        this.nextField(focus, event.shiftKey ? -1 : 1);
      } else if (event.key === 'Escape') {
        event.stopPropagation();
        done = true;
        input.remove();
        this.window.focus();
      }
    });
    input.addEventListener('blur', enter);
    input.focus();
    input.select();
  }

  // Opens the number field after (or before) the one at `focus`, in the panel's order.
  nextField(focus, step) {
    const fields = this.panel.controls.filter((c) => /float|integer|number|distance|angle|percent/.test(c.kind) && !c.rect);
    const at = fields.findIndex((c) => focus.x >= c.x && focus.x < c.x + c.w && focus.y >= c.y && focus.y < c.y + c.h);
    const next = fields[at + step];
    if (at < 0 || !next) return;
    this.act({ type: 'click', x: next.x + next.w - 10, y: next.y + Math.floor(next.h / 2) });
  }

  // A popup's or item list's entries, below it.
  openMenu(menu) {
    const list = element('ul', 'panel-overlay panel-menu', this.picture);
    list.dataset.name = menu.name;
    this.place(list, { ...menu.rect, y: menu.rect.y + menu.rect.h });
    menu.entries.forEach((text, option) => {
      const entry = element('li', option === menu.chosen ? 'chosen' : '', list, text);
      entry.dataset.option = option;
      entry.addEventListener('pointerdown', (event) => event.stopPropagation());
      entry.addEventListener('click', () => this.act({ type: 'choose', x: menu.x, y: menu.y, option }));
    });
    const away = (event) => {
      if (list.contains(event.target)) return;
      list.remove();
      document.removeEventListener('pointerdown', away, true);
    };
    document.addEventListener('pointerdown', away, true);
  }
}
