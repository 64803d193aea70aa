/* The event list view: the panel's custom-drawn table of the instance's events,
 * a header band and one 20-pixel row per event slot, and the click that selects
 * or deselects a row. It keeps no state of its own: every draw paints the whole
 * table from the instance. */
#ifndef VESTROW_PANEL_EVENT_LIST_VIEW_H
#define VESTROW_PANEL_EVENT_LIST_VIEW_H

#include "host/host.h"

/* Draw callback of the event list area. */
void HOST_CALL drawEventList(PanelControl *control, void *instance);
/* Event callback of the event list area: a click selects or deselects a row. */
void HOST_CALL clickEventList(PanelControl *control, void *instance);

/* The drawing steps, in panel coordinates. */

/* plotPixel in PAL_TEXT at every x in [xFrom, xTo) divisible by 4. */
void drawDottedLine(const PanelDrawOps *ops, Panel *panel, int32_t xFrom, int32_t xTo, int32_t y);
/* An 8 x 8 one-bit bitmap, byte r the pixel row r, bit 0x80 the left column;
 * set bits in `colour`, clear bits left untouched. */
void drawBitmap8(const PanelDrawOps *ops, Panel *panel, int32_t colour, int32_t x, int32_t y,
                 const unsigned char bitmap[8]);
/* The icon of an item type 0 to 3; nothing for any other. */
void drawItemTypeIcon(const PanelDrawOps *ops, Panel *panel, int32_t x, int32_t y, int32_t itemType,
                      int32_t colour);
/* A 7 x 7 box: solid when on, else a one-pixel frame around `background`. */
void drawCheckBox(const PanelDrawOps *ops, Panel *panel, int32_t x, int32_t y, int32_t on,
                  int32_t colour, int32_t background);
/* The letter of the word's source channel ("-" for none); nothing for 7. */
void drawAssignLetter(const PanelDrawOps *ops, Panel *panel, int32_t x, int32_t y, int32_t word,
                      int32_t colour);

#endif
