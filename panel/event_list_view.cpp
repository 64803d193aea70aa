/*
 * Paints the event table and turns clicks on it into a selection. A draw takes the table's place
 * from the view control, writes the header, then fills each row's background before its texts,
 * boxes and icon, which are painted over it. A click changes selectedEvent and then has the view
 * control redraw, so a new selection appears through the same drawing path. Drawing and clicking
 * both rely on row i starting 20 * (i + 1) pixels below the area's top.
 */
#include "panel/event_list_view.h"

#include <stdio.h>
#include <string.h>

#include "model/motion_instance.h"
#include "panel/panel_values.h"
#include "services/module_services.h"

namespace {

constexpr int32_t kRowHeight = 20;
constexpr int32_t kRows = MAX_EVENTS;
constexpr size_t kNameShown = 30;  // longer names are cut here and end in "..."

// Columns, from the table's left edge.
constexpr int32_t kPutX = 0;
constexpr int32_t kStartX = 40;
constexpr int32_t kEndX = 80;
constexpr int32_t kPosWorldX = 120;
constexpr int32_t kPosLetterX[3] = {135, 145, 155};
constexpr int32_t kRotWorldX = 175;
constexpr int32_t kRotLetterX[3] = {190, 200, 210};
constexpr int32_t kIconX = 230;
constexpr int32_t kNameX = 250;
// Offsets from a row's top: texts, then the boxes and icons, which are 7 or 8 high.
constexpr int32_t kTextDy = 2;
constexpr int32_t kMarkDy = 6;

// Indexed by item type, so the rows must stay in the order of the types from ITEM_TYPE_OBJECT to
// ITEM_TYPE_LIGHT.
const unsigned char kItemTypeIcons[4][8] = {
    {0x00, 0x38, 0x7C, 0x7C, 0x7C, 0x38, 0x00, 0x00},  // Object
    {0x00, 0x00, 0x42, 0x3E, 0x42, 0x00, 0x00, 0x00},  // Bone
    {0x00, 0x44, 0xEE, 0x44, 0x7C, 0x7F, 0x7C, 0x00},  // Camera
    {0x02, 0x04, 0xFE, 0xFE, 0xFE, 0x04, 0x02, 0x00},  // Light
};

struct HeaderText {
  const char *text;
  int32_t dx;
};
const HeaderText kHeader[] = {
    {"Put", kPutX},        {"Start", kStartX},    {"End", kEndX},        {"W", kPosWorldX},
    {"X", kPosLetterX[0]}, {"Y", kPosLetterX[1]}, {"Z", kPosLetterX[2]}, {"W", kRotWorldX},
    {"H", kRotLetterX[0]}, {"P", kRotLetterX[1]}, {"B", kRotLetterX[2]},
};

void writeNumber(const PanelDrawOps *ops, Panel *panel, int32_t value, int32_t colour, int32_t x,
                 int32_t y) {
  // The longest 32-bit value takes 11 characters and a terminator, so the text is never cut.
  char text[16];
  snprintf(text, sizeof text, "%4d", static_cast<int>(value));
  ops->writeText(panel, text, colour, x, y);
}

// The source's current name; a null name (no such item) shows as an empty text.
void writeName(const PanelDrawOps *ops, Panel *panel, ItemId item, int32_t colour, int32_t x,
               int32_t y) {
  const char *name = hostItemInfo ? hostItemInfo->name(item) : nullptr;
  if (!name) name = "";
  // Room for 30 characters, "..." and the terminator. A name of 30 characters is shown whole; one
  // of 31 shows its first 30 and the dots.
  char text[kNameShown + 4];
  if (strlen(name) > kNameShown) {
    memcpy(text, name, kNameShown);
    memcpy(text + kNameShown, "...", 4);
  } else {
    snprintf(text, sizeof text, "%s", name);
  }
  ops->writeText(panel, text, colour, x, y);
}

void drawEventRow(const PanelDrawOps *ops, Panel *panel, const MotionEvent &event, int32_t x0,
                  int32_t top, int32_t text, int32_t background) {
  int32_t textY = top + kTextDy;
  writeNumber(ops, panel, event.putFrame, text, x0 + kPutX, textY);
  writeNumber(ops, panel, event.startFrame, text, x0 + kStartX, textY);
  writeNumber(ops, panel, event.endFrame, text, x0 + kEndX, textY);
  // One World box per group, from the group's first word.
  drawCheckBox(ops, panel, x0 + kPosWorldX, top + kMarkDy, event.assign[0] & ASSIGN_WORLD, text,
               background);
  for (int k = 0; k < 3; ++k) {
    drawAssignLetter(ops, panel, x0 + kPosLetterX[k], textY, event.assign[k], text);
  }
  drawCheckBox(ops, panel, x0 + kRotWorldX, top + kMarkDy, event.assign[3] & ASSIGN_WORLD, text,
               background);
  // The rotation words follow the three position words, so letter k reads assign[3 + k].
  for (int k = 0; k < 3; ++k) {
    drawAssignLetter(ops, panel, x0 + kRotLetterX[k], textY, event.assign[3 + k], text);
  }
  drawItemTypeIcon(ops, panel, x0 + kIconX, top + kMarkDy, event.itemType, text);
  writeName(ops, panel, event.itemId, text, x0 + kNameX, textY);
}

}  // namespace

void drawDottedLine(const PanelDrawOps *ops, Panel *panel, int32_t xFrom, int32_t xTo, int32_t y) {
  for (int32_t x = xFrom; x < xTo; ++x) {
    // The test is on x itself, not on the distance from xFrom, so dots of different lines share
    // their columns: from 10 to 20 they fall at 12 and 16.
    if (x % 4 == 0) ops->plotPixel(panel, PAL_TEXT, x, y);
  }
}

void drawBitmap8(const PanelDrawOps *ops, Panel *panel, int32_t colour, int32_t x, int32_t y,
                 const unsigned char bitmap[8]) {
  for (int32_t r = 0; r < 8; ++r) {
    for (int32_t k = 0; k < 8; ++k) {
      if (bitmap[r] & (0x80 >> k)) ops->plotPixel(panel, colour, x + k, y + r);
    }
  }
}

void drawItemTypeIcon(const PanelDrawOps *ops, Panel *panel, int32_t x, int32_t y, int32_t itemType,
                      int32_t colour) {
  // The type indexes the icon table, and a list read from a file can hold any number here, so the
  // range is tested before the lookup.
  if (itemType < ITEM_TYPE_OBJECT || itemType > ITEM_TYPE_LIGHT) return;
  drawBitmap8(ops, panel, colour, x, y, kItemTypeIcons[itemType]);
}

void drawCheckBox(const PanelDrawOps *ops, Panel *panel, int32_t x, int32_t y, int32_t on,
                  int32_t colour, int32_t background) {
  // Filled solid first; when off, a 5 x 5 fill one pixel further in leaves the frame. The caller
  // passes the row's own fill colour so that the inside blends with the row.
  ops->fillBox(panel, colour, x, y, 7, 7);
  if (on == 0) ops->fillBox(panel, background, x + 1, y + 1, 5, 5);
}

void drawAssignLetter(const PanelDrawOps *ops, Panel *panel, int32_t x, int32_t y, int32_t word,
                      int32_t colour) {
  static const char *const letters[8] = {"-", "X", "Y", "Z", "H", "P", "B", nullptr};
  // The mask drops the World bit, which the group's box shows instead, and leaves the channel
  // number that picks the letter.
  const char *letter = letters[word & ASSIGN_CHANNEL_MASK];
  if (letter) ops->writeText(panel, letter, colour, x, y);
}

void HOST_CALL drawEventList(PanelControl *control, void *instance) {
  MotionInstance *m = static_cast<MotionInstance *>(instance);
  Panel *panel = static_cast<Panel *>(getPointerTag(control, TAG_PANEL));
  const PanelDrawOps *ops = m->panelServices->drawOps;
  int32_t ax = getIntTag(m->eventViewCtl, TAG_AREA_X);
  int32_t ay = getIntTag(m->eventViewCtl, TAG_AREA_Y);
  int32_t aw = getIntTag(m->eventViewCtl, TAG_AREA_W);
  int32_t x0 = ax + 2;

  for (const HeaderText &head : kHeader) {
    ops->writeText(panel, head.text, PAL_TEXT, x0 + head.dx, ay + kTextDy);
  }
  // Rows go from top to bottom: each dotted line lies in the band above its row, and a later fill
  // of that band would wipe it out.
  for (int32_t i = 0; i < kRows; ++i) {
    int32_t top = ay + kRowHeight * (i + 1);
    if (i < m->eventCount) {
      // A selectedEvent of -1 matches no row.
      bool selected = i == m->selectedEvent;
      int32_t text = selected ? PAL_SEL_TEXT : PAL_TEXT;
      int32_t background = selected ? PAL_SEL_BG : PAL_ROW_BG;
      ops->fillBox(panel, background, x0, top, aw - 2, kRowHeight);
      drawEventRow(ops, panel, m->events[i], x0, top, text, background);
    } else {
      // Unused rows are painted too, so a list that has become shorter leaves no old text behind.
      ops->fillBox(panel, PAL_ROW_BG, x0, top, aw - 2, kRowHeight);
    }
    // The line just above the row: on the header band's last line for row 0.
    drawDottedLine(ops, panel, x0, x0 + aw - 1, top - 1);
  }
}

void HOST_CALL clickEventList(PanelControl *control, void *instance) {
  MotionInstance *m = static_cast<MotionInstance *>(instance);
  int32_t y = getIntTag(control, TAG_MOUSE_Y);
  // A y of 45 gives 45 / 20 - 1 = row 1, while a y below 20 gives a negative row.
  int32_t row = y / kRowHeight - 1;
  if (row < 0) return;  // the header band
  // A click on the selected row deselects it. A click on an unused row keeps the selection, though
  // the table is still redrawn.
  if (row < m->eventCount) m->selectedEvent = m->selectedEvent == row ? -1 : row;
  m->eventViewCtl->drawControl(m->eventViewCtl, MODE_REFRESH);
}
