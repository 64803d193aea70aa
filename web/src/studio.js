// The studio page of `vestrow-host studio`: the viewer, live. Its data come
// from the studio's server; the selected item's settings panel opens over it
// as the module draws it, operated with the pointer and the keyboard; after OK
// the server evaluates the scene again and every view shows the new motion.
// The page waits on the server for each change (a long poll), so a second
// page that watches follows the one that edits. window.vestrowStudio lets
// tests drive it.
import './style.css';
import './studio.css';
import { liveModel } from './data.js';
import { element, startViewer } from './viewer.js';
import { StudioApi } from './studio_api.js';
import { PanelWindow } from './studio_panel.js';
import { askSavePath, chooseOne, confirmDrop, showScript } from './studio_dialogs.js';

function button(parent, label, title, onClick) {
  const b = element('button', 'studio-button', parent);
  b.type = 'button';
  b.textContent = label;
  b.title = title;
  b.addEventListener('click', onClick);
  return b;
}

class Studio {
  constructor(app, api) {
    this.app = app;
    this.api = api;
    this.state = null;
    this.modelVersion = 0;
    this.stopped = false;
  }

  async start() {
    this.role = await this.api.claim();
    // A reload of the editing page: its last page load lets editing go as it leaves.
    if (this.role !== 'editor' && performance.getEntriesByType('navigation')[0]?.type === 'reload') {
      await new Promise((resolve) => setTimeout(resolve, 300));
      this.role = await this.api.claim();
    }
    this.state = await this.api.get('/api/state');
    const model = await this.fetchModel(null);
    this.modelVersion = model.version;
    this.viewer = await startViewer(this.app, model, { onSelect: () => this.showSelection() });
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    performance.mark('vestrow-first-frame');
    this.viewer.seriesArrived();
    this.panel = new PanelWindow(this.api, (answer) => this.panelClosed(answer));
    this.addTools(this.viewer.header);
    window.addEventListener('beforeunload', (event) => {
      if (this.role === 'editor' && !this.stopped && (this.state.unsaved || this.state.panel)) {
        event.preventDefault();
        event.returnValue = '';
      }
    });
    window.addEventListener('pagehide', () => this.api.release());
    window.addEventListener('keydown', (event) => this.key(event));
    await this.apply(this.state);
    this.follow();
  }

  addTools(header) {
    const tools = element('span', 'studio-tools');
    header.querySelector('.facts').after(tools);
    this.openButton = button(tools, 'Open panel', 'Open the selected item\u2019s Vestrow settings panel at the current frame', () =>
      this.openPanel(),
    );
    this.saveButton = button(tools, 'Save', 'Write the scene to its file', () => this.save(false));
    this.saveAsButton = button(tools, 'Save as\u2026', 'Write the scene to a file you name', () => this.save(true));
    this.scriptButton = button(tools, 'Copy as script', 'The last panel session as a panel script', () =>
      showScript(this.panel.open ? this.panel.scriptText() : this.state.script || '# no panel has been closed yet\n'),
    );
    this.quitButton = button(tools, 'Quit', 'Stop the studio', () => this.quit());
    this.quitButton.classList.add('studio-quit');
    this.watchButton = button(tools, 'Edit here', 'Take editing over to this page', () => this.takeOver());
    this.status = element('span', 'studio-status', tools);
    // Told at once: another program changed the scene's file; or an interrupt
    // in the terminal waits for a second one.
    this.banner = element('div', 'studio-banner', header);
    this.banner.hidden = true;
    this.showSelection();
  }

  showSelection() {
    if (!this.openButton) return;
    const item = this.viewer.model.items[this.viewer.state.selected];
    this.openButton.textContent = item ? `Open panel of ${item.name}` : 'Open panel';
    this.openButton.disabled = !item || !this.editing() || Boolean(this.state?.panel);
  }

  editing() {
    return this.role === 'editor' && !this.stopped;
  }

  // The server's state: the status line, the panel, and a new model when the motion changed.
  async apply(state) {
    // An answer that was on its way while a newer one came is old news.
    if (this.state && state.version < this.state.version) return;
    this.state = state;
    if (state.closed || state.stopped) return this.showStopped();
    if (state.role && state.role !== this.role) this.role = state.role === 'free' ? 'watcher' : state.role;
    const where = state.savePath ? ` \u2192 ${state.savePath}` : '';
    const role = this.role === 'editor' ? '' : ' \u00B7 watching: another page edits';
    this.status.textContent = `${state.unsaved ? 'unsaved changes' : 'saved'}${where}${role}`;
    this.status.title = state.notice ? `last: ${state.notice}` : '';
    this.status.classList.toggle('unsaved', state.unsaved);
    this.watchButton.hidden = this.role === 'editor';
    this.watchButton.title = state.role === 'free' ? 'Edit here: no page edits now' : 'Take editing over from the page that edits now';
    this.showBanner(state);
    const busy = !this.editing() || Boolean(state.panel);
    this.saveButton.disabled = busy;
    this.saveAsButton.disabled = busy;
    this.quitButton.disabled = !this.editing();
    this.panel.editing = this.editing();
    if (state.panel) this.panel.show(state.panel);
    else if (this.panel.open && !this.panel.busy) this.panel.hide();
    if (state.modelVersion !== this.modelVersion) {
      // The panel's new picture is painted before the scene catches up with it.
      if (this.panel.open) await this.panel.painted;
      if (state.modelVersion === this.modelVersion || this.state !== state) return this.showSelection();
      await this.catchUp();
    }
    this.showSelection();
  }

  // Brings the views to the server's model, one fetch at a time: a change
  // heard of while one is on its way is fetched after it.
  catchUp() {
    this.catching ??= (async () => {
      try {
        while (this.modelVersion < this.state.modelVersion) {
          const model = await this.fetchModel(this.viewer.model);
          this.modelVersion = model.version;
          await this.viewer.update(model);
          this.app.dataset.modelVersion = model.version;
        }
      } finally {
        this.catching = null;
      }
    })();
    return this.catching;
  }

  // The studio's model: whole, or what changed since `previous` applied to it
  // (the server answers whole when that is too old). Until the studio has made
  // its first model it answers 503: asked again shortly.
  async fetchModel(previous) {
    for (;;) {
      try {
        return liveModel(await this.api.bytes(previous ? `/api/model?since=${previous.version}` : '/api/model'), previous);
      } catch (error) {
        if (error.status !== 503) throw error;
        await new Promise((resolve) => setTimeout(resolve, 250));
      }
    }
  }

  // Waits for each change the server makes, for as long as the studio runs.
  async follow() {
    while (!this.stopped) {
      try {
        const claims = this.claims;
        const state = await this.api.get(`/api/wait?since=${this.state.version}`);
        // A role asked for before this page claimed or took over is old news.
        if (claims !== this.claims) delete state.role;
        await this.apply(state);
      } catch (error) {
        if (this.stopped) return;
        await new Promise((resolve) => setTimeout(resolve, 2000));
        try {
          await this.apply(await this.api.get('/api/state'));
        } catch {
          this.showStopped();
        }
      }
    }
  }

  async openPanel() {
    const index = this.viewer.state.selected;
    if (index < 0) return;
    this.openButton.disabled = true;
    const frame = this.viewer.model.frameAt(this.viewer.state.index);
    const { status, body } = await this.api.post('/api/panel/open', { item: index, frame });
    if (status !== 200) {
      this.status.textContent = `the panel did not open: ${body.error}`;
      this.showSelection();
      return;
    }
    await this.panel.follow(status, body);
  }

  async panelClosed() {
    await this.apply(await this.api.get('/api/state'));
  }

  showBanner(state) {
    this.banner.textContent = '';
    const changed = state.disk?.changed;
    this.banner.hidden = !changed && !state.interrupted;
    this.banner.classList.toggle('studio-banner-disk', Boolean(changed));
    if (state.interrupted) {
      element('span', null, this.banner, `Ctrl-C in the terminal: ${state.interrupted}. Save here, or press Ctrl-C again there to quit without saving.`);
    }
    if (changed) {
      element('span', null, this.banner, `${state.disk.path} changed on disk since the studio read or saved it.`);
      if (this.editing()) {
        button(this.banner, 'Reload from disk', 'Read the file again, dropping the studio\u2019s edits', () => this.resolveConflict('reload'));
        button(this.banner, 'Save as\u2026', 'Keep both: write the studio\u2019s scene to another file', () => this.save(true));
        button(this.banner, 'Overwrite\u2026', 'Replace the file with the studio\u2019s scene', () => this.resolveConflict('overwrite'));
      }
    }
  }

  // Ctrl+S saves; Ctrl+Z undoes the last OK, Ctrl+Shift+Z (or Ctrl+Y) does it again.
  key(event) {
    if (!(event.ctrlKey || event.metaKey) || event.altKey || document.querySelector('.dialog-shade')) return;
    if (event.target instanceof HTMLInputElement || event.target instanceof HTMLTextAreaElement) return;
    const key = event.key.toLowerCase();
    const action = key === 's' ? 'save' : key === 'z' ? (event.shiftKey ? 'redo' : 'undo') : key === 'y' ? 'redo' : null;
    if (!action) return;
    event.preventDefault();
    if (!this.editing() || this.state.panel) return;
    if (action === 'save') this.save(false);
    else this.undo(action);
  }

  async undo(action) {
    const { status, body } = await this.api.post(`/api/${action}`, {});
    if (status !== 200) this.status.textContent = `not done: ${body.error}`;
    await this.apply(await this.api.get('/api/state'));
  }

  // Another program changed the file: reload, save as, or overwrite once asked.
  async resolveConflict(choice) {
    const path = this.state.disk?.path ?? this.state.savePath;
    if (choice === null) return;
    if (choice === 'saveAs') return this.save(true);
    if (choice === 'reload') {
      if (this.state.unsaved && !(await confirmDrop('Reload from disk?', `The studio\u2019s edits are dropped and ${path} is read again.`, 'Reload'))) return;
      const { status, body } = await this.api.post('/api/reload', {});
      if (status !== 200) this.status.textContent = `not reloaded: ${body.error}`;
    } else {
      if (!(await confirmDrop('Overwrite the file?', `${path} was changed by another program; overwriting drops that change.`, 'Overwrite'))) return;
      await this.post('/api/save', { overwrite: true });
    }
    await this.apply(await this.api.get('/api/state'));
  }

  async post(path, body) {
    const { status, body: answer } = await this.api.post(path, body);
    if (status !== 200) this.status.textContent = `not saved: ${answer.error}`;
    return { status, answer };
  }

  async save(namingFile) {
    let body = {};
    if (namingFile) {
      const path = await askSavePath(this.state.savePath, this.state.workingFolder);
      if (path === null) return;
      body = { path };
    }
    const { status, answer } = await this.post('/api/save', body);
    if (status === 409 && answer.conflict) {
      const choice = await chooseOne('The file changed on disk', answer.error, [
        ['reload', 'Reload from disk'],
        ['saveAs', 'Save as\u2026'],
        ['overwrite', 'Overwrite\u2026'],
      ]);
      return this.resolveConflict(choice);
    }
    if (status === 409 && answer.exists) {
      if (await confirmDrop('Replace the file?', `${answer.path} exists. Replace it with the studio\u2019s scene?`, 'Replace')) {
        await this.post('/api/save', { ...body, replace: true });
      }
    }
    await this.apply(await this.api.get('/api/state'));
  }

  async quit() {
    let { status, body } = await this.api.post('/api/quit', {});
    if (status === 409) {
      const what = body.panelOpen ? 'A settings panel is open; quitting cancels it.' : 'The scene has changes that are not saved.';
      if (!(await confirmDrop('Quit the studio?', `${what} Quit without saving?`, 'Quit without saving'))) return;
      ({ status, body } = await this.api.post('/api/quit', { discard: true }));
    }
    if (status === 200) this.showStopped();
  }

  async takeOver() {
    if (this.state.role === 'watcher') {
      const text = 'Another page edits this scene (perhaps one closed a moment ago). Edit here instead? That page then only watches.';
      if (!(await confirmDrop('Take editing over?', text, 'Edit here'))) return;
    }
    this.claims = (this.claims ?? 0) + 1;
    this.role = await this.api.claim(this.state.role === 'watcher');
    await this.apply(await this.api.get('/api/state'));
  }

  showStopped() {
    this.stopped = true;
    this.panel?.hide();
    if (document.querySelector('.studio-stopped')) return;
    const shade = element('div', 'studio-shade studio-stopped', document.body);
    element('p', null, shade, 'The studio has stopped. You can close this page.');
  }
}

async function start() {
  const app = document.getElementById('app');
  const token = new URLSearchParams(location.search).get('token') ?? '';
  try {
    const studio = new Studio(app, new StudioApi(token));
    await studio.start();
    window.vestrowStudio = { studio, viewer: studio.viewer, panel: studio.panel, ready: true };
  } catch (error) {
    app.textContent = '';
    element('p', 'failure', app).textContent = `The studio could not start: ${error.message}`;
    throw error;
  }
}

start();
