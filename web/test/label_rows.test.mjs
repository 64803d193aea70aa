// The chart's event labels: bands that start close together put their labels
// one under another; a label clear of the one before it stays on the top row.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { labelRows } from '../src/label_rows.js';

const width = (text) => 7 * text.length;

test('labels that would overlap go to the next free row, and back up once clear', () => {
  const placed = labelRows(
    [
      { text: 'event 3', x: 130 },
      { text: 'event 1', x: 0 },
      { text: 'event 2', x: 110 },
      { text: 'event 4', x: 150 },
      { text: 'event 5', x: 400 },
    ],
    width,
    6,
  );
  assert.deepEqual(
    placed.map(({ text, row }) => [text, row]),
    [
      ['event 1', 0],
      ['event 2', 0],
      ['event 3', 1],
      ['event 4', 2],
      ['event 5', 0],
    ],
  );
  // No two on one row overlap.
  for (const a of placed) {
    for (const b of placed) {
      if (a !== b && a.row === b.row && a.x < b.x) assert.ok(a.x + width(a.text) + 6 <= b.x, `${a.text} and ${b.text}`);
    }
  }
});
