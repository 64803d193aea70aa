// The viewer page: one HTML file that holds the bundled script and style this
// program carries (web/, bundled at build time), the page's data and the glTF,
// and opens from disk with no server and no network.
#pragma once

#include <string>

#include "tools/viewer_data.h"

namespace tools {

// `data` as viewerData gives it; `glb` a binary glTF.
std::string viewerPage(const std::string &title, const ViewerData &data, const std::string &glb);

}  // namespace tools
