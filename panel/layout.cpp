/*
 * Positions controls relative to one another by reading and writing their position and size tags.
 * Tags are read at the time of the call and no relation is remembered, so a reference must have
 * its final place first; moving it later does not carry the others along.
 */
#include "panel/layout.h"

#include "panel/panel_values.h"

namespace {

void place(PanelControl *control, int32_t x, int32_t y) {
  setIntTag(control, TAG_X, x);
  setIntTag(control, TAG_Y, y);
}

int32_t right(PanelControl *control) {
  return getIntTag(control, TAG_X) + getIntTag(control, TAG_W);
}

}  // namespace

void placeRow(PanelControl *anchor, PanelControl *c1, PanelControl *c2, PanelControl *c3,
              PanelControl *c4, PanelControl *c5, PanelControl *c6, PanelControl *c7) {
  if (!anchor || !c1) return;
  PanelControl *row[] = {c1, c2, c3, c4, c5, c6, c7};
  int32_t x = right(anchor);
  int32_t y = getIntTag(anchor, TAG_Y);
  // With an anchor at X 10 of width 50 and controls 30 and 20 wide, the controls land at 60 and
  // 90. When all seven are given there is no null, and the array's length ends the loop.
  for (PanelControl *control : row) {
    if (!control) break;
    place(control, x, y);
    x += getIntTag(control, TAG_W);
  }
}

void placeBelow(PanelControl *reference, PanelControl *control, int32_t gap) {
  if (!reference || !control) return;
  int32_t x = getIntTag(reference, TAG_X);
  int32_t y = getIntTag(reference, TAG_Y) + getIntTag(reference, TAG_H) + gap;
  place(control, x, y);
}

void stackOn(PanelControl *reference, PanelControl *c1, PanelControl *c2, PanelControl *c3) {
  if (!reference || !c1) return;
  PanelControl *stack[] = {c1, c2, c3};
  for (PanelControl *control : stack) {
    if (!control) break;
    place(control, getIntTag(reference, TAG_X), getIntTag(reference, TAG_Y));
  }
}

void alignRight(PanelControl *reference, PanelControl *c1, PanelControl *c2, PanelControl *c3,
                PanelControl *c4, PanelControl *c5) {
  if (!reference || !c1) return;
  PanelControl *list[] = {c1, c2, c3, c4, c5};
  int32_t r = right(reference);
  for (PanelControl *control : list) {
    if (!control) break;
    // A right edge of 200 and a width of 60 give X 140. The control's own Y is read and written
    // back because place sets both.
    place(control, r - getIntTag(control, TAG_W), getIntTag(control, TAG_Y));
  }
}

void alignLeft(PanelControl *reference, PanelControl *c1, PanelControl *c2, PanelControl *c3,
               PanelControl *c4, PanelControl *c5) {
  if (!reference || !c1) return;
  PanelControl *list[] = {c1, c2, c3, c4, c5};
  for (PanelControl *control : list) {
    if (!control) break;
    place(control, getIntTag(reference, TAG_X), getIntTag(control, TAG_Y));
  }
}

void shiftX(PanelControl *control, int32_t distance) {
  if (!control) return;
  place(control, getIntTag(control, TAG_X) + distance, getIntTag(control, TAG_Y));
}
