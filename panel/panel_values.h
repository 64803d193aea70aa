/* The panel's module-wide scratch records: every tag of every control is read
 * and written through one integer and one double PanelValue, and every control
 * is created from one ControlDesc filled just before the call. Shared by all
 * instances, which holds because at most one panel is open and nothing runs
 * concurrently. */
#ifndef VESTROW_PANEL_PANEL_VALUES_H
#define VESTROW_PANEL_PANEL_VALUES_H

#include "host/host.h"

extern PanelValue panelIntValue;   /* VAL_INT: integers and pointers */
extern PanelValue panelFloatValue; /* VAL_FLOAT: doubles */
extern ControlDesc panelDesc;

/* Tag access through the scratch records. */
int32_t getIntTag(PanelControl *control, int32_t tag);
void setIntTag(PanelControl *control, int32_t tag, int32_t value);
double getFloatTag(PanelControl *control, int32_t tag);
void setFloatTag(PanelControl *control, int32_t tag, double value);
void *getPointerTag(PanelControl *control, int32_t tag);
void setPointerTag(PanelControl *control, int32_t tag, void *pointer);

#endif
