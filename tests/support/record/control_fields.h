// The control handles the module stores in its instance while the panel is
// open, by field name: the module's tests find a control the way the module
// does. The stand-in host knows none of this; it names controls by what it sees.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"

namespace testing_support {

// The 39 control fields, in the instance's order.
const std::vector<std::string> &instanceControlFields();

// The handle in `instance`'s field `field`, null for a name that is no control field.
PanelControl *instanceControl(const void *instance, const std::string &field);

}  // namespace testing_support
