// The viewer: the views over one model of the scene, kept at one frame and
// one selected item. The page `vestrow-host view` writes starts it on its
// embedded data; the studio starts it on the data its server hands out and
// gives it each new model of the scene as edits change the motion.
import * as THREE from 'three';
import { SceneView } from './scene3d.js';
import { Timeline } from './timeline.js';
import { Lanes } from './lanes.js';
import { Curves } from './curves.js';
import { Sidebar } from './sidebar.js';

export function element(tag, className, parent, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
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

// `hooks.onSelect(index)` hears of every item selected.
export async function startViewer(app, model, hooks = {}) {
  app.textContent = '';
  const header = element('header', 'top', app);
  const title = element('h1', null, header);
  title.textContent = model.title;
  const { first, last, step, count } = model.frames;
  const facts = element('span', 'facts', header);
  const showFacts = (m) => {
    const driven = m.items.filter((item) => item.driven).length;
    facts.textContent = `${m.items.length} items, ${driven} driven by Vestrow \u00B7 frames ${first} to ${last}${step > 1 ? ` by ${step}` : ''} (${count}) at ${m.framesPerSecond} fps`;
  };
  showFacts(model);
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
  const makeLanes = (m) => new Lanes(lanes, m, (index) => select(index), (frame) => timelineView.go(m.indexOfFrame(frame)));
  let lanesView = makeLanes(model);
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
    hooks.onSelect?.(index);
  }
  view.onSelect = select;
  toggle('paths', true, 'Motion paths of driven items (orange) and their sources (blue)', (on) => view.setPathsVisible(on), switches);
  toggle('tripods', true, "Each item's axes, bones, cameras and lights as drawn marks", (on) => view.setTripodsVisible(on), switches);
  toggle('names', true, 'Item names in the view', (on) => view.setLabelsVisible(on), switches);

  performance.mark('vestrow-views-built');
  const firstDriven = model.items.findIndex((item) => item.driven);
  select(firstDriven >= 0 ? firstDriven : model.items.length ? 0 : -1, false);
  setFrame(0);
  const viewer = {
    model,
    state,
    header,
    switches,
    // A new model of the same scene (the same items and frames, new motion
    // and events): every view shows it at the frame and item shown now.
    update: async (next) => {
      viewer.model = next;
      showFacts(next);
      await view.setModel(next);
      if (!lanesView.update(next)) {
        lanes.textContent = '';
        lanesView = makeLanes(next);
      }
      curvesView.model = next;
      sidebar.setModel(next);
      timelineView.model = next;
      lanesView.select(state.selected);
      curvesView.show(state.selected);
      setFrame(state.index);
    },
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
    // Where a point given in the host's frame stands, relative to the page.
    screenPositionOfHostPoint: ([x, y, z]) => {
      const s = view.screenPositionOfPoint(new THREE.Vector3(-x, y, z));
      const rect = view.renderer.domElement.getBoundingClientRect();
      return s && [rect.left + s[0], rect.top + s[1]];
    },
    setTripodsVisible: (on) => view.setTripodsVisible(on),
    setLabelsVisible: (on) => view.setLabelsVisible(on),
    setPathsVisible: (on) => view.setPathsVisible(on),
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
  return viewer;
}
