/* The six layout operations. To place a control at (x, y) is to set its TAG_X
 * and then its TAG_Y, both always. Every operation but shiftX does nothing when
 * its reference or first control is null and stops at the first null in its
 * list; shiftX does nothing on a null control. */
#ifndef VESTROW_PANEL_LAYOUT_H
#define VESTROW_PANEL_LAYOUT_H

#include "host/host.h"

/* Side by side to the right of the anchor, without gaps, tops on its top. */
void placeRow(PanelControl *anchor, PanelControl *c1, PanelControl *c2 = nullptr,
              PanelControl *c3 = nullptr, PanelControl *c4 = nullptr, PanelControl *c5 = nullptr,
              PanelControl *c6 = nullptr, PanelControl *c7 = nullptr);
/* At the reference's X, `gap` below its bottom. */
void placeBelow(PanelControl *reference, PanelControl *control, int32_t gap);
/* Each control on the reference's place. */
void stackOn(PanelControl *reference, PanelControl *c1, PanelControl *c2 = nullptr,
             PanelControl *c3 = nullptr);
/* Right edges on the reference's right edge; each keeps its Y. */
void alignRight(PanelControl *reference, PanelControl *c1, PanelControl *c2 = nullptr,
                PanelControl *c3 = nullptr, PanelControl *c4 = nullptr, PanelControl *c5 = nullptr);
/* Left edges on the reference's X; each keeps its Y. */
void alignLeft(PanelControl *reference, PanelControl *c1, PanelControl *c2 = nullptr,
               PanelControl *c3 = nullptr, PanelControl *c4 = nullptr, PanelControl *c5 = nullptr);
/* Moves the control by `distance` in X. */
void shiftX(PanelControl *control, int32_t distance);

#endif
