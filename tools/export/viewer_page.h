// The viewer page: one HTML file that holds the bundled script and style this
// program carries (web/, bundled at build time), the page's data and the glTF,
// and opens from disk with no server and no network. The scene document stands
// as JSON; the glb and the series as packed numbers (packed_numbers.h,
// packed_glb.h) in base64.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/export/viewer_data.h"

namespace tools {

// `page` with each mark (standing once in it, in this order) replaced by its content.
std::string filledTemplate(const std::string &page,
                           const std::vector<std::pair<const char *, std::string>> &parts);
// Text as HTML shows it: & < > " escaped.
std::string htmlEscaped(const std::string &text);

// `data` as viewerContent gives it; `glb` a binary glTF.
std::string viewerPage(const std::string &title, const ViewerContent &data, const std::string &glb);
// The series as the page carries them (deflated): every item's motion, the
// values of every world source channel, every path, in that order.
std::string packedSeries(const ViewerSeries &series);

}  // namespace tools
