/* The panel's "Save" and "Load" buttons: each asks the host's file requester
 * for an event-list file, then writes the instance's list to it or reads one
 * back (persist/event_list_file.h holds the file's format). */
#ifndef VESTROW_PANEL_EVENT_LIST_BUTTONS_H
#define VESTROW_PANEL_EVENT_LIST_BUTTONS_H

#include "host/host.h"

/* Event callbacks of saveCtl and loadCtl; `instance` is the panel's
 * MotionInstance, `control` is not used. Both ask the host's file requester
 * (starting in and updating fileDir) and derive filePath from the chosen name.
 * Save writes the file and redraws nothing; Load reads the file, then sets
 * selectedEvent to -1, and redraws eventViewCtl in every case. A cancelled
 * request ends either silently. A chosen file that cannot be used (it does not
 * open, its path is too long to form, or Save cannot write its text) changes
 * nothing and shows one error box, "can't open event list file.", with the
 * path tried, or the requester's answer when it gave none. */
void HOST_CALL saveEventList(PanelControl *control, void *instance);
void HOST_CALL loadEventList(PanelControl *control, void *instance);

#endif
