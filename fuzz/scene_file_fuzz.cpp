// The scene file reader on arbitrary bytes: it must end with a scene or one
// error, never crash; a scene read must write back as the bytes it came from,
// and every channel must evaluate anywhere without trapping. A read for the
// keys alone must take the same keys, and write back the same bytes from the
// text first read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hostsim/diagnostics.h"
#include "hostsim/files/scene_file.h"
#include "hostsim/io/text_sink.h"

namespace {

// Bit for bit, so that NaNs compare.
bool sameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameKey(const hostsim::Key &a, const hostsim::Key &b) {
  if (!sameBits(a.time_s, b.time_s) || !sameBits(a.value, b.value) || a.shape != b.shape)
    return false;
  for (size_t i = 0; i < a.p.size(); i++) {
    if (!sameBits(a.p[i], b.p[i])) return false;
  }
  return true;
}

bool sameKeys(const hostsim::Scene &a, const hostsim::Scene &b) {
  if (a.items().size() != b.items().size()) return false;
  for (size_t i = 0; i < a.items().size(); i++) {
    const auto &x = a.items()[i].channels;
    const auto &y = b.items()[i].channels;
    if (x.size() != y.size()) return false;
    for (size_t c = 0; c < x.size(); c++) {
      if (x[c].keys.size() != y[c].keys.size()) return false;
      for (size_t k = 0; k < x[c].keys.size(); k++) {
        if (!sameKey(x[c].keys[k], y[c].keys[k])) return false;
      }
    }
  }
  return true;
}

void checkKeysOnlyRead(const std::string &text, const hostsim::Scene &full) {
  hostsim::SceneRead keys = hostsim::readSceneText(text, hostsim::TextKept::Settings);
  if (!sameKeys(keys.scene, full)) std::abort();
  hostsim::StringSink out;
  keys.file.write(out, [&](uint64_t offset, char *data, size_t size) {
    if (offset + size > text.size()) std::abort();
    std::memcpy(data, text.data() + offset, size);
  });
  if (out.text != text) std::abort();
}

}  // namespace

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
  checkKeysOnlyRead(text, read.scene);
  return 0;
}
