// The scene file reader on arbitrary bytes: it must end with a scene or one
// error, never crash; a scene read must write back as the bytes it came from,
// and every channel must evaluate anywhere without trapping.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hostsim/diagnostics.h"
#include "hostsim/files/scene_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  hostsim::SceneRead read;
  try {
    read = hostsim::readSceneText(text);
  } catch (const hostsim::Fault &fault) {
    if (fault.message().empty()) std::abort();
    return 0;
  }
  if (read.file.write() != text) std::abort();
  const double times[] = {-1e6, -3.5, -0.01, 0.0, 0.4, 1.0, 2.75, 1e6};
  for (const hostsim::Item &item : read.scene.items()) {
    for (const hostsim::Envelope &channel : item.channels) {
      for (double t : times) (void)channel.valueAt(t);
    }
  }
  return 0;
}
