/*
 * Checks sampled motion before it is narrowed to float32, and stops at the first value that does
 * not fit by throwing an error the user can trace. The scan goes by item, then frame, then
 * channel, which decides the value named when several are bad.
 */
#include "tools/export/gltf_values.h"

#include <cmath>

#include "hostsim/scene/angle_units.h"
#include "hostsim/text/number_text.h"
#include "tools/commands.h"

namespace tools {

namespace {

const char *const kChannelNames[] = {"X", "Y", "Z", "H", "P", "B", "scale X", "scale Y", "scale Z"};

std::string numberText(double value) {
  char text[hostsim::kNumberTextSize];
  return std::string(text, hostsim::shortestText(text, value));
}

// Positions and scales go to float32 as they are; angles become a rotation,
// which any finite angle gives.
bool holds(double value, bool angle) {
  // 1e300 is finite as a double but infinite as a float, so it fails as a position yet passes as
  // an angle.
  return angle ? std::isfinite(value) : std::isfinite(static_cast<float>(value));
}

}  // namespace

void refuseValuesGltfCannotHold(SceneSession &session, const SceneSamples &samples) {
  for (size_t i = 0; i < samples.motion.size(); ++i) {
    for (size_t f = 0; f < samples.motion[i].size(); ++f) {
      const hostsim::LocalMotion &m = samples.motion[i][f];
      const double *groups[] = {m.position.data(), m.rotation.data(), m.scale.data()};
      for (int c = 0; c < 9; ++c) {
        bool angle = c / 3 == 1;
        // c / 3 picks the group and c % 3 the number in it: c = 4 is the second rotation angle,
        // "P" in kChannelNames, whose order must match.
        double value = groups[c / 3][c % 3];
        if (holds(value, angle)) continue;
        const hostsim::Item *item = session.scene().find(samples.items[i]);
        double shown = angle ? value * hostsim::kDegreesPerRadian : value;
        throw CommandError("\"" + (item ? item->name : std::string("?")) + "\" at frame " +
                           std::to_string(samples.range.frame(static_cast<long long>(f))) +
                           ": its " + kChannelNames[c] + " comes to " + numberText(shown) +
                           (angle ? " degrees" : "") + ", which glTF's float32 cannot hold");
      }
    }
  }
}

}  // namespace tools
