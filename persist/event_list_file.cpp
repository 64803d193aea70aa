#include "persist/event_list_file.h"

// Filled in with the event-list files.
void HOST_CALL saveEventList(PanelControl *control, void *instance) {
  (void)control;
  (void)instance;
}

void HOST_CALL loadEventList(PanelControl *control, void *instance) {
  (void)control;
  (void)instance;
}
