// The side panel: the selected item's X Y Z H P B at the current frame, shown
// to seven digits, in full precision on hover and when copied (the host's
// doubles, each the shortest text that reads back to the same number; degrees
// as the command's CSV makes them), which event drives it there, and every
// item of the scene in a list to pick from.
import { channelNames, degreesPerRadian, isAngleChannel } from './constants.js';
import { rateText } from './lanes.js';

// Each channel with its unit's sign.
const channels = channelNames.map((name, c) => [name, isAngleChannel(c) ? '\u00B0' : '']);

// A value as a person reads it: seven significant digits, no trailing zeros.
export function readableValue(value) {
  if (!Number.isFinite(value)) return String(value);
  return String(Number(value.toPrecision(7)));
}

export class Sidebar {
  constructor(container, model, onSelect) {
    this.model = model;
    this.selected = -1;
    container.classList.add('sidebar');
    this.heading = document.createElement('h2');
    this.kind = document.createElement('div');
    this.kind.className = 'kind';
    this.table = document.createElement('table');
    this.table.className = 'readout';
    this.cells = channels.map(([name, unit]) => {
      const row = this.table.insertRow();
      row.insertCell().textContent = name;
      const value = row.insertCell();
      value.className = 'value';
      value.dataset.channel = name;
      row.insertCell().textContent = unit;
      return value;
    });
    this.driver = document.createElement('div');
    this.driver.className = 'driver';
    const filter = document.createElement('input');
    filter.type = 'search';
    filter.placeholder = `Filter ${model.items.length} items`;
    filter.addEventListener('input', () => this.filter(filter.value));
    this.list = document.createElement('ul');
    this.list.className = 'items';
    this.entries = model.items.map((item, index) => {
      const li = document.createElement('li');
      li.textContent = item.name;
      li.dataset.kind = item.kind;
      if (item.driven) li.classList.add('driven');
      li.title = `${item.kind} ${item.id}${item.driven ? ', driven by Vestrow' : ''}`;
      li.addEventListener('click', () => onSelect(index));
      this.list.append(li);
      return li;
    });
    container.append(this.heading, this.kind, this.table, this.driver, filter, this.list);
    // A copy of the readout carries every digit.
    document.addEventListener('copy', (event) => {
      const selection = document.getSelection();
      if (!selection || selection.isCollapsed || !selection.containsNode(this.table, true)) return;
      const rows = [...this.table.rows].filter((row) => selection.containsNode(row, true));
      event.clipboardData.setData('text/plain', rows.map((row) => `${row.cells[0].textContent}\t${row.cells[1].dataset.value ?? ''}${row.cells[2].textContent}`).join('\n'));
      event.preventDefault();
    });
  }

  // A new model of the same items: which are driven may have changed.
  setModel(model) {
    this.model = model;
    model.items.forEach((item, index) => {
      this.entries[index].classList.toggle('driven', item.driven);
      this.entries[index].title = `${item.kind} ${item.id}${item.driven ? ', driven by Vestrow' : ''}`;
    });
  }

  filter(text) {
    const wanted = text.trim().toLowerCase();
    this.model.items.forEach((item, i) => {
      this.entries[i].hidden = wanted !== '' && !item.name.toLowerCase().includes(wanted);
    });
  }

  // `reveal`: scroll the list to the item.
  select(index, reveal = true) {
    this.entries[this.selected]?.classList.remove('selected');
    this.selected = index;
    const entry = this.entries[index];
    entry?.classList.add('selected');
    if (reveal) entry?.scrollIntoView({ block: 'nearest' });
    const item = this.model.items[index];
    this.heading.textContent = item ? item.name : 'No item selected';
    this.kind.textContent = item
      ? `${item.kind} ${item.id}${item.parent !== null ? `, child of ${this.model.items[item.parent].name}` : ''}`
      : '';
    this.setFrame(this.index ?? 0);
  }

  setFrame(k) {
    this.index = k;
    const item = this.model.items[this.selected];
    if (!item) {
      for (const cell of this.cells) {
        cell.textContent = '';
        delete cell.dataset.value;
      }
      this.driver.textContent = '';
      return;
    }
    if (!this.model.hasSeries) {
      for (const cell of this.cells) cell.textContent = '\u2026';
    } else {
      const values = item.motionAt(k);
      this.cells.forEach((cell, c) => {
        const value = isAngleChannel(c) ? values[c] * degreesPerRadian : values[c];
        cell.dataset.value = String(value);
        cell.title = String(value);
        cell.textContent = readableValue(value);
      });
    }
    const lanes = this.model.lanesOf(this.selected);
    if (!lanes.length) {
      this.driver.textContent = 'its own motion: no Vestrow instance';
      return;
    }
    const parts = lanes.map((lane) => {
      const number = lane.driving[k];
      if (!number) return lane.enabled ? 'no event active: its own motion' : 'instance switched off';
      const e = lane.events[number - 1];
      return `event ${number} drives: ${e.source} ${rateText(e.rate)}`;
    });
    this.driver.textContent = `frame ${this.model.frameAt(k)}: ${parts.join('; ')}`;
  }
}
