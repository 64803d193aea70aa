// Event lanes, as clip editors show clips: one lane per instance of the module,
// each event a strip from its put frame to its end (half-open), labelled with
// its source and play rate. Strips that overlap stack in rows with the
// overlap marked; the strip that drives at the current frame lights up;
// events that are never active stand apart, with why; inspect's warnings
// stand beside the lane.
import { niceStep } from './constants.js';

const arrow = '\u2190';

export function rateText(rate) {
  const text = Number.isInteger(rate) ? String(rate) : String(Number(rate.toPrecision(6)));
  return `\u00D7${text.replace('-', '\u2212')}`;
}

export function eventTitle(event) {
  const channels = event.assign
    .map((a) => `${a.target}${arrow}${a.world ? 'world ' : ''}${a.source ?? '?'}${a.amplitude !== 1 ? ` \u00D7${a.amplitude}` : ''}`)
    .join(', ');
  const covers = event.never
    ? `never active: ${event.whyNever}`
    : `drives frames ${event.from} up to ${event.endless ? 'the end' : `${event.to} (not included)`}`;
  return [
    `event ${event.number}: ${event.sourceKind ?? 'item type ?'} "${event.source}"${event.sourceItem === null ? ' (not in the scene)' : ''}`,
    `put ${event.put}, source frames ${event.start} to ${event.end} at rate ${event.rate}`,
    covers,
    channels || 'no channel assigned (own motion)',
  ].join('\n');
}

// Rows for strips so that strips in one row never overlap.
function stack(intervals) {
  const rowEnds = [];
  return intervals.map(([from, to]) => {
    let row = rowEnds.findIndex((end) => end <= from);
    if (row < 0) row = rowEnds.length;
    rowEnds[row] = to;
    return row;
  });
}

export class Lanes {
  // onSelect(item index) when a lane's name is clicked; onScrub(frame) when a
  // track or the ruler is.
  constructor(container, model, onSelect, onScrub) {
    this.model = model;
    this.container = container;
    container.classList.add('lanes');
    // The track spans every frame's cell [f, f + step): a strip's end is the
    // left edge of its first frame not driven, and the marker stands in the
    // middle of the current frame's cell.
    const { first, last, step } = model.frames;
    this.first = first;
    this.span = last + step - first;
    this.lanes = [];
    this.onScrub = onScrub;
    if (model.lanes.length) this.addRuler();
    if (!model.lanes.length) {
      const empty = document.createElement('p');
      empty.className = 'empty';
      empty.textContent = 'No item in this scene is driven by Vestrow.';
      container.append(empty);
    }
    this.onSelect = onSelect;
    for (const lane of model.lanes) this.lanes.push(this.addLane(lane, onSelect));
    this.addSceneWarnings();
  }

  addSceneWarnings() {
    this.warningsBox?.remove();
    this.warningsBox = null;
    if (!this.model.sceneWarnings.length) return;
    const box = document.createElement('div');
    box.className = 'scene-warnings';
    for (const text of this.model.sceneWarnings) box.append(warning(text));
    this.container.append(box);
    this.warningsBox = box;
  }

  // A new model of the same scene with the same lanes (the same items' and
  // slots, in order): only the lanes whose events or warnings changed are
  // drawn again, so a scene of a thousand lanes takes an edit of one at
  // once. False, doing nothing, when the lanes are not the same ones.
  update(model) {
    const same = (a, b) => a.item === b.item && a.slot === b.slot;
    if (model.lanes.length !== this.lanes.length || model.lanes.some((lane, i) => !same(lane, this.lanes[i].lane))) return false;
    const shown = (lane) => JSON.stringify([lane.enabled, lane.events, lane.warnings]);
    const before = this.model;
    this.model = model;
    this.lanes = this.lanes.map((entry, i) => {
      const lane = model.lanes[i];
      if (shown(lane) === shown(entry.lane) && model.items[lane.item].name === before.items[entry.lane.item].name) return { ...entry, lane };
      const fresh = this.addLane(lane, this.onSelect);
      entry.row.replaceWith(fresh.row);
      return fresh;
    });
    this.addSceneWarnings();
    return true;
  }

  // Frame numbers over the tracks; a click or drag there scrubs.
  addRuler() {
    const row = document.createElement('div');
    row.className = 'lane ruler';
    const title = document.createElement('div');
    title.className = 'lane-title';
    title.textContent = 'events';
    const track = document.createElement('div');
    track.className = 'ruler-track';
    const { first, last } = this.model.frames;
    // About eight ticks, a whole frame apart at the least.
    const step = niceStep(last - first, 8, 1);
    for (let f = Math.ceil(first / step) * step; f <= last; f += step) {
      const tick = document.createElement('span');
      tick.className = 'tick';
      tick.style.left = this.position(f + this.model.frames.step / 2);
      tick.textContent = f;
      track.append(tick);
    }
    this.scrubber(track);
    const side = document.createElement('div');
    side.className = 'lane-title';
    side.textContent = 'warnings';
    row.append(title, track, side);
    this.container.append(row);
  }

  // Clicking or dragging over `track` goes to the frame under the pointer.
  scrubber(track) {
    const go = (event) => {
      const rect = track.getBoundingClientRect();
      const frame = this.first + ((event.clientX - rect.left) / rect.width) * this.span;
      this.onScrub(Math.floor(frame));
    };
    track.addEventListener('pointerdown', (event) => {
      track.setPointerCapture(event.pointerId);
      go(event);
      const move = (e) => go(e);
      track.addEventListener('pointermove', move);
      track.addEventListener('pointerup', () => track.removeEventListener('pointermove', move), { once: true });
    });
  }

  position(frame) {
    return `${(100 * (frame - this.first)) / this.span}%`;
  }

  addLane(lane, onSelect) {
    const item = this.model.items[lane.item];
    const row = document.createElement('div');
    row.className = 'lane';
    row.dataset.item = item.name;
    const name = document.createElement('button');
    name.type = 'button';
    name.className = 'lane-name';
    name.textContent = item.name;
    name.title = `${item.name}: Vestrow instance ${lane.slot}${lane.enabled ? '' : ' (switched off)'}; select`;
    name.addEventListener('click', () => onSelect(lane.item));
    if (!lane.enabled) name.classList.add('off');
    const track = document.createElement('div');
    track.className = 'lane-track';
    const { last } = this.model.frames;
    const end = last + this.model.frames.step;
    const active = lane.events.filter((e) => !e.never);
    const intervals = active.map((e) => [e.from, e.endless ? Infinity : e.to]);
    const rows = stack(intervals);
    const rowCount = Math.max(1, ...rows.map((r) => r + 1));
    track.style.setProperty('--rows', rowCount);
    const strips = new Map();
    active.forEach((event, i) => {
      const [from, to] = intervals[i];
      const strip = document.createElement('div');
      strip.className = 'strip';
      strip.dataset.event = event.number;
      strip.dataset.from = event.from;
      strip.dataset.to = event.endless ? 'end' : event.to;
      const shownFrom = Math.max(from, this.first);
      const shownTo = Math.min(to, end);
      if (shownTo <= shownFrom) strip.classList.add('outside');
      strip.style.left = this.position(Math.min(shownFrom, end));
      strip.style.width = `${Math.max(0, (100 * (shownTo - shownFrom)) / this.span)}%`;
      strip.style.top = `calc(${rows[i]} * var(--row))`;
      if (from < this.first) strip.classList.add('cut-left');
      if (to > end) strip.classList.add('cut-right');
      if (event.sourceItem === null) strip.classList.add('unresolved');
      strip.title = eventTitle(event);
      const label = document.createElement('span');
      label.className = 'strip-label';
      label.textContent = `${event.number} ${event.source} ${rateText(event.rate)}${event.endless ? ' \u2192\u221E' : ''}`;
      strip.append(label);
      track.append(strip);
      strips.set(event.number, strip);
    });
    // Overlaps: where two strips cover the same frames, the later event drives.
    for (let i = 0; i < active.length; i++) {
      for (let j = i + 1; j < active.length; j++) {
        const from = Math.max(intervals[i][0], intervals[j][0], this.first);
        const to = Math.min(intervals[i][1], intervals[j][1], end);
        if (!(from < to)) continue;
        const mark = document.createElement('div');
        mark.className = 'overlap';
        mark.style.left = this.position(from);
        mark.style.width = `${(100 * (to - from)) / this.span}%`;
        mark.style.height = `calc(${rowCount} * var(--row))`;
        mark.title = `events ${active[i].number} and ${active[j].number} overlap on frames ${from} up to ${to}; event ${active[j].number} drives there`;
        track.append(mark);
      }
    }
    const marker = document.createElement('div');
    marker.className = 'now';
    track.append(marker);
    this.scrubber(track);
    const side = document.createElement('div');
    side.className = 'lane-side';
    const never = lane.events.filter((e) => e.never);
    if (never.length) {
      const list = document.createElement('div');
      list.className = 'never';
      list.append('never active: ');
      for (const event of never) {
        const chip = document.createElement('span');
        chip.className = 'strip never-strip';
        chip.dataset.event = event.number;
        chip.textContent = `${event.number} ${event.source} ${rateText(event.rate)}`;
        chip.title = eventTitle(event);
        list.append(chip);
      }
      side.append(list);
    }
    for (const text of lane.warnings) side.append(warning(text));
    if (!never.length && !lane.warnings.length) side.classList.add('quiet');
    row.append(name, track, side);
    this.container.append(row);
    return { lane, strips, marker, row, current: null };
  }

  setFrame(k) {
    const frame = this.model.frameAt(k);
    for (const entry of this.lanes) {
      entry.marker.style.left = this.position(frame + this.model.frames.step / 2);
      const number = entry.lane.driving[k];
      const strip = number ? entry.strips.get(number) : null;
      if (strip === entry.current) continue;
      entry.current?.classList.remove('active');
      strip?.classList.add('active');
      entry.current = strip;
    }
  }

  select(index) {
    for (const entry of this.lanes) entry.row.classList.toggle('selected', entry.lane.item === index);
  }
}

function warning(text) {
  const line = document.createElement('div');
  line.className = 'warning';
  line.textContent = `\u26A0 ${text}`;
  return line;
}
