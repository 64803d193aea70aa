/*
 * Fills the bundled page template with a title, a style and a script; only the title is
 * HTML-escaped, as the other two go in as code.
 */
#include "tools/studio/studio_page.h"

#include "tools/export/viewer_page.h"

namespace tools {

extern const std::string kStudioScript;
extern const std::string kStudioStyle;
extern const std::string kStudioPage;

std::string studioPage(const std::string &title) {
  return filledTemplate(kStudioPage, {
                                         {"@TITLE@", htmlEscaped(title)},
                                         {"@STYLE@", kStudioStyle},
                                         {"@SCRIPT@", kStudioScript},
                                     });
}

}  // namespace tools
