// The studio's small modal windows: the module's info and error boxes as a host
// shows them, the file dialog of a file request, a path to save to, a question
// before something is dropped, and a script to copy. Each resolves when its
// person answers.
import { element } from './viewer.js';

// A window over everything, closed by `close(value)`.
function modal(title, build) {
  return new Promise((resolve) => {
    const shade = element('div', 'studio-shade dialog-shade', document.body);
    const box = element('div', 'studio-dialog', shade);
    box.setAttribute('role', 'dialog');
    box.tabIndex = -1;
    element('div', 'dialog-title', box, title);
    const close = (value) => {
      shade.remove();
      resolve(value);
    };
    // The page's own keys (space plays, arrows step) stay out of a dialog.
    box.addEventListener('keydown', (event) => {
      event.stopPropagation();
      if (event.key === 'Escape') close(null);
    });
    build(box, close);
    (box.querySelector('[autofocus]') ?? box.querySelector('button') ?? box).focus();
  });
}

function buttons(box, list) {
  const row = element('div', 'dialog-buttons', box);
  for (const [label, onClick, primary] of list) {
    const b = element('button', primary ? 'primary' : '', row, label);
    b.type = 'button';
    b.addEventListener('click', onClick);
  }
  return row;
}

// One of the module's boxes: kind "info" or "error", its two lines.
export function showBox(box) {
  return modal(box.kind === 'error' ? 'Error' : 'Info', (dialog, close) => {
    dialog.classList.add(`box-${box.kind}`);
    dialog.dataset.box = box.kind;
    element('p', 'box-text', dialog, box.first);
    if (box.second) element('p', 'box-text', dialog, box.second);
    buttons(dialog, [['OK', () => close(true), true]]);
  });
}

// A text to enter, such as a path: the text, or null for cancel.
function askText(title, lines, label, value, okLabel) {
  return modal(title, (dialog, close) => {
    for (const line of lines) element('p', 'dialog-note', dialog, line);
    const field = element('label', 'dialog-field', dialog, label);
    const input = element('input', null, field);
    input.type = 'text';
    input.value = value;
    input.spellcheck = false;
    input.autofocus = true;
    input.setAttribute('autofocus', '');
    const ok = () => close(input.value.trim() || null);
    input.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') ok();
    });
    buttons(dialog, [
      [okLabel, ok, true],
      ['Cancel', () => close(null)],
    ]);
    setTimeout(() => input.select());
  });
}

// The module asks for a file: { title, name, folder, workingFolder }. The path
// named, or null for cancel.
export function askFile(request) {
  // A name with wildcards is the kind of file wanted, not a name to keep.
  const pattern = /[*?]/.test(request.name);
  const folder = request.folder ? `${request.folder.replace(/\/$/, '')}/` : '';
  const notes = [`A path on this machine; a relative one starts in ${request.workingFolder}.`];
  if (pattern) notes.push(`The module asks for files like \u201C${request.name}\u201D.`);
  return askText(request.title || 'File', notes, 'File', pattern ? folder : folder + request.name, 'OK');
}

export function askSavePath(current, workingFolder) {
  return askText('Save the scene as', [`A relative path starts in ${workingFolder}.`], 'Scene file', current, 'Save');
}

// True when the person agrees to `what`.
export function confirmDrop(title, text, action) {
  return modal(title, (dialog, close) => {
    element('p', 'dialog-note', dialog, text);
    buttons(dialog, [
      [action, () => close(true), true],
      ['Keep', () => close(false)],
    ]);
  });
}

// One of `choices` ([value, label] pairs, the first the default): its value,
// or null when the person closes the question.
export function chooseOne(title, text, choices) {
  return modal(title, (dialog, close) => {
    element('p', 'dialog-note', dialog, text);
    buttons(dialog, [...choices.map(([value, label], n) => [label, () => close(value), n === 0]), ['Keep editing', () => close(null)]]);
  });
}

// A panel script to read and copy.
export function showScript(text) {
  return modal('Panel script', (dialog, close) => {
    element('p', 'dialog-note', dialog, 'What was done in the panel, as lines that `vestrow-host panel --script` plays again:');
    const area = element('textarea', 'script-text', dialog);
    area.readOnly = true;
    area.value = text;
    area.rows = Math.min(24, Math.max(6, text.split('\n').length));
    const copied = element('span', 'dialog-note');
    buttons(dialog, [
      [
        'Copy',
        async () => {
          area.select();
          try {
            await navigator.clipboard.writeText(text);
            copied.textContent = 'copied';
          } catch {
            copied.textContent = 'select the text and copy it';
          }
        },
        true,
      ],
      ['Close', () => close(true)],
    ]).prepend(copied);
  });
}
