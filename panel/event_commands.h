/* The commands that edit the event list from the panel: the "Item type" choice
 * and the "Add Event", "Del Event" and "Edit Event" buttons. Each is an event
 * callback given the instance as user data; the control is not used. */
#ifndef VESTROW_PANEL_EVENT_COMMANDS_H
#define VESTROW_PANEL_EVENT_COMMANDS_H

#include "host/host.h"

/* Shows the item list of the chosen type. */
void HOST_CALL itemTypeChanged(PanelControl *control, void *instance);
/* Adds an event built from the controls' values, unless the list is full or
 * the put frame is taken (then the information box says so). */
void HOST_CALL addEvent(PanelControl *control, void *instance);
/* Removes the selected event. */
void HOST_CALL deleteEvent(PanelControl *control, void *instance);
/* Loads the selected event into the controls. */
void HOST_CALL editEvent(PanelControl *control, void *instance);

#endif
