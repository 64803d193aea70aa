// The module file's check over mangled files: headers, tables and segments at
// any offset, of any count and size. Beyond crashes, reads past the bytes and
// undefined behaviour, it checks that the verdict does not depend on bytes
// after a file's end: a file cut short is refused whenever the whole one is.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "hostsim/link/module_file_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char *>(data), size);
  hostsim::ModuleImageFault whole = hostsim::moduleImageFault(bytes);
  if (size > 0 && !whole.otherBuild && !whole.why.empty()) {
    // Cutting an unfit file leaves it unfit (or of no kind at all).
    hostsim::ModuleImageFault cut = hostsim::moduleImageFault(bytes.substr(0, size - 1));
    if (!cut.any()) std::abort();
  }
  return 0;
}
