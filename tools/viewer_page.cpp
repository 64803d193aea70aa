#include "tools/viewer_page.h"

#include <stdexcept>

#include "tools/base64.h"

namespace tools {

// Without extern, a const at namespace scope would be private to its own source file.
extern const std::string kViewerScript;
extern const std::string kViewerStyle;
extern const std::string kViewerPage;

namespace {

// Single quotes pass unchanged, so the result does not fit inside a single-quoted attribute.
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

// JSON inside a script element: '<' stands only inside strings there, where
// \u003c says the same, so no "</script" or "<!--" can end the element early.
std::string scriptSafeJson(const std::string &json) {
  std::string out;
  // Only a starting size: each '<' grows by five bytes.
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

std::string viewerPage(const std::string &title, const ViewerData &data, const std::string &glb) {
  // Each mark stands once in the page's template; what is put in its place is
  // never searched again.
  const std::pair<const char *, std::string> parts[] = {
      {"@TITLE@", htmlEscaped(title)},
      {"@STYLE@", kViewerStyle},
      {"@DATA@", scriptSafeJson(data.scene)},
      {"@GLTF@", base64(glb)},
      {"@SCRIPT@", kViewerScript},
      {"@SERIES@", scriptSafeJson(data.series)},
  };
  std::string page;
  size_t at = 0;
  for (const auto &[mark, content] : parts) {
    size_t found = kViewerPage.find(mark, at);
    if (found == std::string::npos)
      throw std::logic_error(std::string("page template lacks ") + mark);
    page.append(kViewerPage, at, found - at);
    page += content;
    at = found + std::string(mark).size();
  }
  page.append(kViewerPage, at, std::string::npos);
  return page;
}

}  // namespace tools
