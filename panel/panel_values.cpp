/*
 * Passes tag values through two shared records, one for integers and pointers, one for doubles.
 * Each accessor sets the record's type and value again before it calls the control, since an
 * earlier access has left its own there, and a getter returns a copy that later accesses cannot
 * change.
 */
#include "panel/panel_values.h"

PanelValue panelIntValue = {VAL_INT, 0, 0.0};
PanelValue panelFloatValue = {VAL_FLOAT, 0, 0.0};
ControlDesc panelDesc;

int32_t getIntTag(PanelControl *control, int32_t tag) {
  panelIntValue.type = VAL_INT;
  // Zero is the result when the control leaves the record as it was.
  panelIntValue.intValue = 0;
  control->getControlTag(control, tag, &panelIntValue);
  // The cast keeps 32 bits, so pointers must go through getPointerTag instead.
  return static_cast<int32_t>(panelIntValue.intValue);
}

void setIntTag(PanelControl *control, int32_t tag, int32_t value) {
  panelIntValue.type = VAL_INT;
  panelIntValue.intValue = value;
  control->setControlTag(control, tag, &panelIntValue);
}

double getFloatTag(PanelControl *control, int32_t tag) {
  panelFloatValue.type = VAL_FLOAT;
  panelFloatValue.floatValue = 0.0;
  control->getControlTag(control, tag, &panelFloatValue);
  return panelFloatValue.floatValue;
}

void setFloatTag(PanelControl *control, int32_t tag, double value) {
  panelFloatValue.type = VAL_FLOAT;
  panelFloatValue.floatValue = value;
  control->setControlTag(control, tag, &panelFloatValue);
}

void *getPointerTag(PanelControl *control, int32_t tag) {
  panelIntValue.type = VAL_INT;
  panelIntValue.intValue = 0;
  control->getControlTag(control, tag, &panelIntValue);
  return reinterpret_cast<void *>(panelIntValue.intValue);
}

void setPointerTag(PanelControl *control, int32_t tag, void *pointer) {
  panelIntValue.type = VAL_INT;
  panelIntValue.intValue = reinterpret_cast<intptr_t>(pointer);
  control->setControlTag(control, tag, &panelIntValue);
}
