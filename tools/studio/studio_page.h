// The studio's page: the bundled script and style of web/src/studio.js (the
// viewer and the studio's own parts), carried by the native vestrow-host. It
// holds no data: it asks the server for them with the token of its address.
#pragma once

#include <string>

namespace tools {

std::string studioPage(const std::string &title);

}  // namespace tools
