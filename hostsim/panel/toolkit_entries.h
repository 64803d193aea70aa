// The toolkit's C records: the functions a module calls through PanelServices,
// PanelDrawOps and each PanelControl. Each finds the toolkit behind the handle
// it is given and calls that toolkit's member of the same name.
#pragma once

#include "host/host.h"

namespace hostsim {

class PanelToolkit;

// Fills the services and drawing records with the entry points, and makes
// `toolkit` the owner of the handles given out through them.
void openPanelEntries(PanelToolkit &toolkit, PanelServices &services, PanelDrawOps &drawOps);
// Forgets the owner of `services`: its handles reach no toolkit any more.
void closePanelEntries(const PanelServices &services);
// A control record's entry points.
void fillControlEntries(PanelControl &record);

}  // namespace hostsim
