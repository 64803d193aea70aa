/*
 * Builds the viewer as a single HTML page by putting the title, style, scene data, model, script
 * and series into a template. Each part is first brought into a form that can stand at its place:
 * escaped text, JSON without '<', or base64 for binary data. The series is packed as plain runs of
 * numbers, which can be told apart only with the help of the scene document.
 */
#include "tools/export/viewer_page.h"

#include "hostsim/diagnostics.h"
#include "tools/export/base64.h"
#include "tools/export/packed_glb.h"
#include "tools/export/packed_numbers.h"

namespace tools {

extern const std::string kViewerScript;
extern const std::string kViewerStyle;
extern const std::string kViewerPage;

// One pass over the input, so the '&' of an entity just written is not escaped again. A single
// quote stays as it is: in an attribute, the text needs double quotes around it.
std::string htmlEscaped(const std::string &text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

namespace {

// JSON inside a script element: '<' stands only inside strings there, where
// \u003c says the same, so no "</script" or "<!--" can end the element early.
std::string scriptSafeJson(const std::string &json) {
  std::string out;
  out.reserve(json.size());
  for (char c : json) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string filledTemplate(const std::string &page,
                           const std::vector<std::pair<const char *, std::string>> &parts) {
  // What is put in a mark's place is never searched again.
  std::string filled;
  size_t at = 0;
  for (const auto &[mark, content] : parts) {
    // Searching on from the last mark means that `parts` must be in the template's order; a mark
    // that is missing or comes too early throws. With "a@X@b@Y@", the first mark is found at 1 and
    // the next search starts at 4.
    size_t found = page.find(mark, at);
    if (found == std::string::npos)
      throw hostsim::Fault(std::string("page template lacks ") + mark);
    filled.append(page, at, found - at);
    filled += content;
    at = found + std::string(mark).size();
  }
  filled.append(page, at, std::string::npos);
  return filled;
}

// The order and the group sizes (6, 1, 3) are the format a reader relies on. Empty source lists
// are left out without a trace, so it must learn from the scene document which channels are world
// ones.
std::string packedSeries(const ViewerSeries &series) {
  PackedNumbers packed;
  for (const std::vector<double> &motion : series.motion) packed.addDoubles(motion, 6);
  for (const std::vector<double> &values : series.sources) {
    if (!values.empty()) packed.addDoubles(values, 1);
  }
  for (const std::vector<float> &path : series.paths) packed.addFloats(path, 3);
  return packed.finish();
}

std::string viewerPage(const std::string &title, const ViewerContent &data,
                       const std::string &glb) {
  // Listed in the order in which the marks stand in the template, as filledTemplate() requires.
  return filledTemplate(kViewerPage, {
                                         {"@TITLE@", htmlEscaped(title)},
                                         {"@STYLE@", kViewerStyle},
                                         {"@DATA@", scriptSafeJson(data.scene)},
                                         {"@GLTF@", base64(packedGlb(glb))},
                                         {"@SCRIPT@", kViewerScript},
                                         {"@SERIES@", base64(packedSeries(data.series))},
                                     });
}

}  // namespace tools
