// Labels along a line, each at its x: each goes on the first row where it
// clears the one before it by `gap`, so that labels that start close together
// stand one under another, never over one another. `width(text)` measures.
// The labels with their rows, in order of x.
export function labelRows(labels, width, gap) {
  const rowEnds = [];
  return [...labels]
    .sort((a, b) => a.x - b.x)
    .map((label) => {
      let row = rowEnds.findIndex((end) => end + gap <= label.x);
      if (row < 0) row = rowEnds.length;
      rowEnds[row] = label.x + width(label.text);
      return { ...label, row };
    });
}
