// The viewer page: the views over one model of the scene, kept at one frame
// and one selected item. window.vestrowViewer lets tests and a later live
// page drive it.
import './style.css';
import { loadEmbedded } from './data.js';
import { SceneView } from './scene3d.js';
import { Timeline } from './timeline.js';
import { Lanes } from './lanes.js';
import { Curves } from './curves.js';
import { Sidebar } from './sidebar.js';

function element(tag, className, parent) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  parent?.append(e);
  return e;
}

function toggle(label, checked, title, onChange, parent) {
  const box = element('label', 'toggle', parent);
  box.title = title;
  const input = element('input', null, box);
  input.type = 'checkbox';
  input.checked = checked;
  input.addEventListener('change', () => onChange(input.checked));
  box.append(` ${label}`);
  return input;
}

export async function startViewer(app, model) {
  app.textContent = '';
  const header = element('header', 'top', app);
  const title = element('h1', null, header);
  title.textContent = model.title;
  const { first, last, step, count } = model.frames;
  const facts = element('span', 'facts', header);
  const driven = model.items.filter((item) => item.driven).length;
  facts.textContent = `${model.items.length} items, ${driven} driven by Vestrow \u00B7 frames ${first} to ${last}${step > 1 ? ` by ${step}` : ''} (${count}) at ${model.framesPerSecond} fps`;
  const switches = element('span', 'switches', header);
  const main = element('div', 'main', app);
  const viewport = element('div', 'viewport', main);
  const side = element('aside', null, main);
  const timeline = element('div', null, app);
  const lanes = element('section', null, app);
  const curves = element('section', null, app);

  const view = new SceneView(viewport, model);
  await view.load();
  performance.mark('vestrow-scene-loaded');
  const state = { index: 0, selected: -1 };
  const lanesView = new Lanes(lanes, model, (index) => select(index), (frame) => timelineView.go(model.indexOfFrame(frame)));
  const curvesView = new Curves(curves, model);
  const sidebar = new Sidebar(side, model, (index) => select(index));
  const setFrame = (k) => {
    state.index = k;
    view.setFrame(k);
    lanesView.setFrame(k);
    curvesView.setFrame(k);
    sidebar.setFrame(k);
  };
  const timelineView = new Timeline(timeline, model, setFrame);
  function select(index, reveal = true) {
    state.selected = index;
    view.select(index);
    lanesView.select(index);
    curvesView.show(index);
    curvesView.setFrame(state.index);
    sidebar.select(index, reveal);
  }
  view.onSelect = select;
  toggle('paths', true, 'Motion paths of driven items (orange) and their sources (blue)', (on) => view.setPathsVisible(on), switches);
  toggle('names', true, 'Item names in the view', (on) => view.setLabelsVisible(on), switches);

  performance.mark('vestrow-views-built');
  const firstDriven = model.items.findIndex((item) => item.driven);
  select(firstDriven >= 0 ? firstDriven : model.items.length ? 0 : -1, false);
  setFrame(0);
  return {
    model,
    state,
    // The motion, source channels and paths are there: show them.
    seriesArrived: () => {
      view.addPaths();
      curvesView.show(state.selected);
      setFrame(state.index);
    },
    go: (k) => timelineView.go(k),
    goToFrame: (frame) => timelineView.go(model.indexOfFrame(frame)),
    select: (name) => select(model.findItem(name)),
    // Where the named item stands in the 3D view, relative to the page.
    screenPositionOf: (name) => {
      const s = view.screenPosition(model.findItem(name));
      const rect = view.renderer.domElement.getBoundingClientRect();
      return s && [rect.left + s[0], rect.top + s[1]];
    },
    play: () => timelineView.play(),
    pause: () => timelineView.pause(),
    // Poses and draws every frame of the range once, as playing does, and
    // gives the mean milliseconds a frame took.
    timeFrames: (frames = model.frames.count) => {
      const start = performance.now();
      for (let i = 0; i < frames; i++) {
        timelineView.go(i % model.frames.count);
        view.renderNow();
      }
      view.renderer.getContext().finish();
      return (performance.now() - start) / frames;
    },
  };
}

async function start() {
  const app = document.getElementById('app');
  try {
    performance.mark('vestrow-script-start');
    const { model, series } = loadEmbedded();
    const viewer = await startViewer(app, model);
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    performance.mark('vestrow-first-frame');
    await series;
    viewer.seriesArrived();
    performance.mark('vestrow-series-read');
    window.vestrowViewer = { ...viewer, ready: true };
  } catch (error) {
    app.textContent = '';
    const message = element('p', 'failure', app);
    message.textContent = `This page could not show the scene: ${error.message}`;
    throw error;
  }
}

start();
