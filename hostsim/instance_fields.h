// The control handles the module stores in its instance while the panel is
// open, by field name: scripts and tests name controls the way the module does.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"

namespace hostsim {

// The 39 control fields, in the instance's order.
const std::vector<std::string> &instanceControlFields();

// The handle in `instance`'s field `field`, null for a name that is no control field.
PanelControl *instanceControl(const void *instance, const std::string &field);

}  // namespace hostsim
