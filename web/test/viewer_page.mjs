// What the viewer's tests read off its page (the file page of `view` and the
// studio's live one): the readout, the lanes' strips, the timeline; and the
// CSV of `bake` to hold them against.

// The CSV's rows of one item, by frame.
export function csvRows(text, item) {
  const [head, ...lines] = text.trim().split('\n');
  const names = head.split(',');
  const rows = new Map();
  for (const line of lines) {
    const fields = line.split(',');
    const row = Object.fromEntries(names.map((n, i) => [n, fields[i]]));
    if (row.item === item) rows.set(Number(row.frame), row);
  }
  return rows;
}

// The readout against the CSV: the same double where the CSV prints every
// digit, else the same to the digits it prints.
export function sameValue(readout, csv) {
  const a = Number(readout);
  const b = Number(csv);
  if (a === b) return true;
  const digits = csv.replace(/^-/, '').replace(/e.*$/i, '').replace('.', '').replace(/^0+/, '').length;
  return digits < 17 && Number(a.toPrecision(Math.max(digits, 10))) === b;
}

export async function scrubTo(page, frame) {
  await page.locator('#scrub').evaluate((slider, index) => {
    slider.value = index;
    slider.dispatchEvent(new Event('input', { bubbles: true }));
  }, frame);
  return page.locator('#frame-number').textContent();
}

export async function readout(page) {
  return page.$$eval('td.value', (cells) => Object.fromEntries(cells.map((c) => [c.dataset.channel, c.dataset.value ?? c.textContent])));
}

export async function strips(page, item) {
  return page.$$eval(`.lane[data-item="${item}"] .strip`, (all) =>
    all.map((s) => ({
      event: Number(s.dataset.event),
      text: s.textContent,
      from: s.dataset.from,
      to: s.dataset.to,
      never: s.classList.contains('never-strip'),
      active: s.classList.contains('active'),
    })),
  );
}

// The colour of the 3D view at a point of the page, [r, g, b].
export function viewColorAt(page, [x, y]) {
  return page.evaluate(
    ([px, py]) => {
      const canvas = document.querySelector('.viewport canvas');
      const rect = canvas.getBoundingClientRect();
      const copy = document.createElement('canvas');
      copy.width = canvas.width;
      copy.height = canvas.height;
      const context = copy.getContext('2d');
      context.drawImage(canvas, 0, 0);
      const scale = canvas.width / rect.width;
      return [...context.getImageData(Math.round((px - rect.left) * scale), Math.round((py - rect.top) * scale), 1, 1).data.slice(0, 3)];
    },
    [x, y],
  );
}
