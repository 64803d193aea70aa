/* The event-list file commands of the settings panel: the event callbacks of
 * its "Save" and "Load" buttons, given the instance as user data. */
#ifndef VESTROW_PERSIST_EVENT_LIST_FILE_H
#define VESTROW_PERSIST_EVENT_LIST_FILE_H

#include "host/host.h"

HOST_BEGIN_C

void HOST_CALL saveEventList(PanelControl *control, void *instance);
void HOST_CALL loadEventList(PanelControl *control, void *instance);

HOST_END_C

#endif
