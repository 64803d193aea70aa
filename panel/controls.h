/* The settings panel's controls: creation and placement, the defaults they
 * open with, the callbacks bound to them, and the item list shown per type. */
#ifndef VESTROW_PANEL_CONTROLS_H
#define VESTROW_PANEL_CONTROLS_H

#include "host/host.h"
#include "model/motion_instance.h"

/* The texts the choice and the popups offer, each list ended by a null entry.
 * Built at each activation; they outlast the panel, which shows their texts. */
struct FixedLists {
  const char *itemTypes[5]; /* option index = MotionEvent::itemType */
  const char *assigns[8];   /* option index = the source channel of a ChannelAssign */
  const char *empty[1];
};

void buildFixedLists(FixedLists &lists);

/* Creates the 39 controls into the instance's handles and lays them out.
 * False as soon as a control cannot be created; the panel is then incomplete. */
bool createAndPlaceControls(MotionInstance *instance, Panel *panel, const FixedLists &lists);

/* The values every opening starts from, whatever events the instance holds. */
void loadDefaults(MotionInstance *instance);

/* The draw and event callbacks, each with the instance as user data. */
void bindCallbacks(MotionInstance *instance);

/* Shows the item list of `itemType` (0 to 3) and erases the other three;
 * any other type draws and erases nothing. */
void showItemList(MotionInstance *instance, int32_t itemType);

#endif
