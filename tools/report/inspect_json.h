// `inspect --json`: every Vestrow instance of a scene with its events and
// warnings, as one JSON document (docs/json.md, schema "vestrow-host inspect").
#pragma once

#include <string>
#include <vector>

#include "hostsim/scene/scene.h"
#include "tools/report/inspect_report.h"

namespace tools {

// The document for `blocks` of `scene`, as inspectScene reads them; texts UTF-8.
std::string inspectJson(const hostsim::Scene &scene, const std::vector<InstanceBlock> &blocks,
                        const InspectReport &report);

}  // namespace tools
