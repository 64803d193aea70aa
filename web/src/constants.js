// What the page's parts share, in one place: the six channels, the colours
// (set once, as variables of the stylesheet's root in style.css, and read
// from there), the step of a ruler or a grid, and degrees.

// A driven item's channels in the order the host, the CSV and the page's data
// give them: positions (units) first, then angles.
export const channelNames = ['X', 'Y', 'Z', 'H', 'P', 'B'];
export const isAngleChannel = (c) => c >= 3;
// As the command's CSV turns radians into degrees.
export const degreesPerRadian = 180 / Math.PI;

// A round step (1, 2 or 5 times a power of ten) that cuts `span` into about
// `pieces` parts, never below `smallest` when given.
export function niceStep(span, pieces, smallest) {
  const raw = span / pieces;
  const power = 10 ** Math.floor(Math.log10(smallest === undefined ? raw : Math.max(raw, smallest)));
  for (const m of [1, 2, 5, 10]) if (m * power >= raw) return m * power;
  return 10 * power;
}

// The stylesheet's variable --NAME, as CSS text ("#e5534b", "rgba(...)").
function styleVariable(name) {
  return getComputedStyle(document.documentElement).getPropertyValue(`--${name}`).trim();
}

let colors = null;
// The page's colours, read from the stylesheet once it applies: `channels`
// by channel, `sources` for the source curves in turn, `bands` for the
// events' frames in turn, and the chart's and the scene's own.
export function pageColors() {
  if (colors) return colors;
  const list = (prefix, count) => Array.from({ length: count }, (_, i) => styleVariable(`${prefix}-${i + 1}`));
  colors = {
    channels: channelNames.map((name) => styleVariable(`channel-${name.toLowerCase()}`)),
    sources: list('source-curve', 6),
    bands: list('band', 2),
    axis: styleVariable('axis'),
    grid: styleVariable('grid'),
    background: styleVariable('bg'),
    driven: styleVariable('driven'),
    source: styleVariable('source'),
    bone: styleVariable('bone'),
    camera: styleVariable('camera'),
    light: styleVariable('light'),
    label: styleVariable('label'),
    selected: styleVariable('selected'),
    floor: styleVariable('floor'),
    floorLines: styleVariable('floor-lines'),
    highlight: styleVariable('highlight'),
    sky: styleVariable('sky'),
    ground: styleVariable('ground'),
    sun: styleVariable('sun'),
  };
  return colors;
}
