// The selected item's channels as curves over the range: its own X Y Z
// (units, left axis) and H P B (degrees, right axis) solid, the source
// channels its events read dashed, each event's frames as a band, and a line
// at the current frame. Channels no event drives start hidden on a driven
// item; the legend switches any curve on and off.
import uPlot from 'uplot';
import 'uplot/dist/uPlot.min.css';
import { channelNames, degreesPerRadian, isAngleChannel, pageColors } from './constants.js';
import { labelRows } from './label_rows.js';

export class Curves {
  constructor(container, model) {
    this.container = container;
    this.model = model;
    container.classList.add('curves');
    this.title = document.createElement('div');
    this.title.className = 'curves-title';
    this.chart = document.createElement('div');
    this.chart.className = 'curves-chart';
    container.append(this.title, this.chart);
    this.plot = null;
    this.frames = Float64Array.from({ length: model.frames.count }, (_, k) => model.frameAt(k));
    new ResizeObserver(() => this.resize()).observe(this.chart);
  }

  // The chart fills its box but for the legend at its right.
  size() {
    const legend = this.chart.querySelector('.u-legend');
    const width = this.chart.clientWidth - (legend ? legend.offsetWidth + 8 : 0);
    return { width: Math.max(width, 200), height: Math.max(this.chart.clientHeight, 120) };
  }

  resize() {
    if (this.plot) this.plot.setSize(this.size());
    this.placeNow();
  }

  show(index) {
    this.plot?.destroy();
    this.plot = null;
    if (index < 0) {
      this.title.textContent = 'Select an item, in the view or the list, to see its channels.';
      return;
    }
    const item = this.model.items[index];
    if (!this.model.hasSeries) {
      this.title.textContent = `${item.name}: reading the curves\u2026`;
      return;
    }
    const lanes = this.model.lanesOf(index);
    const drivenChannels = new Set();
    for (const lane of lanes) for (const e of lane.events) for (const a of e.assign) drivenChannels.add(a.target);
    this.title.textContent = lanes.length
      ? `${item.name}: driven channels solid, the source channels its events read dashed, event frames as bands`
      : `${item.name}: its channels (no Vestrow instance drives it)`;
    const series = [{ label: 'frame' }];
    const data = [this.frames];
    const colors = pageColors();
    channelNames.forEach((name, c) => {
      const values = item.motionAt.channel(c);
      if (isAngleChannel(c)) for (let k = 0; k < values.length; k++) values[k] *= degreesPerRadian;
      series.push({
        label: `${name}${isAngleChannel(c) ? ' \u00B0' : ''}`,
        scale: isAngleChannel(c) ? 'degrees' : 'units',
        stroke: colors.channels[c],
        width: 2,
        points: { show: false },
        show: !lanes.length || drivenChannels.has(name),
        value: (u, v) => (v == null ? '' : v.toPrecision(7)),
      });
      data.push(values);
    });
    let s = 0;
    for (const lane of lanes) {
      for (const read of lane.sources) {
        const source = this.model.sources[read.source];
        const drives = read.drives.map((d) => `${d.target} (event ${d.event})`).join(', ');
        series.push({
          label: `${source.label} \u2192 ${drives}`,
          scale: isAngleChannel(channelNames.indexOf(source.channel)) ? 'degrees' : 'units',
          stroke: colors.sources[s++ % colors.sources.length],
          width: 1.5,
          dash: [6, 4],
          points: { show: false },
          value: (u, v) => (v == null ? '' : v.toPrecision(7)),
        });
        data.push(source.valuesOf());
      }
    }
    const bands = [];
    for (const lane of lanes) for (const e of lane.events) if (!e.never) bands.push(e);
    const { first, last } = this.model.frames;
    const options = {
      ...this.size(),
      series,
      scales: { x: { time: false, range: [first, Math.max(last, first + 1)] } },
      axes: [
        { stroke: colors.axis, grid: { stroke: colors.grid }, ticks: { stroke: colors.grid }, label: 'frame' },
        { scale: 'units', stroke: colors.axis, grid: { stroke: colors.grid }, ticks: { stroke: colors.grid }, label: 'units (X Y Z)' },
        { scale: 'degrees', side: 1, stroke: colors.axis, grid: { show: false }, ticks: { stroke: colors.grid }, label: 'degrees (H P B)' },
      ],
      legend: { live: true },
      cursor: { drag: { x: false, y: false } },
      hooks: {
        drawClear: [(u) => drawBands(u, bands)],
      },
    };
    this.plot = new uPlot(options, data, this.chart);
    this.plot.setSize(this.size());
    this.now = document.createElement('div');
    this.now.className = 'curves-now';
    this.plot.over.append(this.now);
    this.placeNow();
  }

  // The line and the legend's values go to frame index k.
  setFrame(k) {
    this.frame = this.model.frameAt(k);
    this.plot?.setLegend({ idx: k });
    this.placeNow();
  }

  placeNow() {
    if (!this.plot || this.frame === undefined) return;
    this.now.style.left = `${this.plot.valToPos(this.frame, 'x')}px`;
  }
}

function drawBands(u, events) {
  const colors = pageColors();
  const ctx = u.ctx;
  const { top, height, left, width } = u.bbox;
  ctx.save();
  ctx.beginPath();
  ctx.rect(left, top, width, height);
  ctx.clip();
  ctx.font = `${Math.round(11 * devicePixelRatio)}px system-ui, sans-serif`;
  ctx.textBaseline = 'top';
  const labels = [];
  events.forEach((e, i) => {
    const x0 = u.valToPos(e.from, 'x', true);
    const x1 = e.endless ? left + width : u.valToPos(e.to, 'x', true);
    ctx.fillStyle = colors.bands[i % colors.bands.length];
    ctx.fillRect(x0, top, x1 - x0, height);
    labels.push({ text: `event ${e.number}`, x: Math.max(x0, left) + 4 * devicePixelRatio });
  });
  ctx.fillStyle = colors.axis;
  for (const label of labelRows(labels, (text) => ctx.measureText(text).width, 6 * devicePixelRatio)) {
    ctx.fillText(label.text, label.x, top + (3 + 13 * label.row) * devicePixelRatio);
  }
  ctx.restore();
}
