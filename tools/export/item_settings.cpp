/*
 * Reads camera, light and bone settings out of the text of an item's section in the scene file.
 * Each reader starts from the defaults and replaces a value only when its line reads as numbers
 * and passes a range check, so a null file, a missing section or an envelope leaves the default
 * standing. All of them go through one line search, which returns either every number asked for or
 * none.
 */
#include "tools/export/item_settings.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "hostsim/scene/angle_units.h"

namespace tools {

namespace {

// The numbers after `keyword` on the first line of the item's section that
// starts with it; empty when there is none, or when a value does not read as a
// number (an envelope stands there instead).
std::vector<double> numbersOf(const hostsim::SceneFile *file, ItemId item, const char *keyword,
                              size_t count) {
  if (!file) return {};
  const hostsim::ItemSection *section = file->section(item);
  if (!section) return {};
  // The space keeps a keyword from matching a longer one that begins with the same letters.
  const std::string prefix = std::string(keyword) + " ";
  const hostsim::SceneLines &lines = file->lines();
  for (size_t i = section->firstLine; i < section->endLine && i < lines.size(); ++i) {
    if (lines[i].compare(0, prefix.size(), prefix) != 0) continue;
    // strtod reads up to a terminating zero: the line alone, not the lines after.
    const std::string line(lines[i]);
    std::vector<double> values;
    const char *at = line.c_str() + prefix.size();
    for (size_t n = 0; n < count; ++n) {
      char *end = nullptr;
      double value = std::strtod(at, &end);
      // One unreadable or non-finite number drops the whole line, so callers that find the result
      // not empty may index up to `count`. Later lines with the same keyword are not tried.
      if (end == at || !std::isfinite(value)) return {};
      values.push_back(value);
      at = end;
    }
    return values;
  }
  return {};
}

}  // namespace

double CameraSettings::verticalFieldOfView() const {
  // Half the width has tangent 1 / zoom, and dividing by the aspect ratio gives half the height.
  // The defaults, 3.2 at 640 by 480, give 2 atan(0.234), about 0.46 radians or 26.4 degrees.
  return 2 * std::atan(1 / (zoomFactor * aspectRatio()));
}

CameraSettings cameraSettings(const hostsim::SceneFile *file, ItemId camera) {
  CameraSettings settings;
  std::vector<double> zoom = numbersOf(file, camera, "ZoomFactor", 1);
  if (!zoom.empty() && zoom[0] > 0) settings.zoomFactor = zoom[0];
  std::vector<double> size = numbersOf(file, camera, "FrameSize", 2);
  // The lower limit keeps the aspect ratio from dividing by zero and the upper one keeps the casts
  // within int. One bad side discards both.
  if (!size.empty() && size[0] >= 1 && size[1] >= 1 && size[0] < 1e6 && size[1] < 1e6) {
    settings.frameWidth = static_cast<int>(size[0]);
    settings.frameHeight = static_cast<int>(size[1]);
  }
  return settings;
}

LightSettings lightSettings(const hostsim::SceneFile *file, ItemId light) {
  LightSettings settings;
  std::vector<double> type = numbersOf(file, light, "LightType", 1);
  if (!type.empty()) {
    // Any other number, 1 included, leaves the light a point light.
    if (type[0] == 0) settings.kind = LightKind::Distant;
    if (type[0] == 2) settings.kind = LightKind::Spot;
  }
  std::vector<double> color = numbersOf(file, light, "LightColor", 3);
  if (!color.empty()) {
    // One component above 1 makes all three count as 0 to 255: 255 128 0 becomes 1, 0.502, 0,
    // while 1 1 1 stays white.
    bool bytes = color[0] > 1 || color[1] > 1 || color[2] > 1;
    for (int c = 0; c < 3; ++c) {
      double value = bytes ? color[c] / 255 : color[c];
      settings.color[c] = value < 0 ? 0 : value > 1 ? 1 : value;
    }
  }
  std::vector<double> intensity = numbersOf(file, light, "LightIntensity", 1);
  if (intensity.empty()) intensity = numbersOf(file, light, "LgtIntensity", 1);
  if (!intensity.empty() && intensity[0] >= 0) settings.intensity = intensity[0];
  std::vector<double> cone = numbersOf(file, light, "ConeAngle", 1);
  if (!cone.empty() && cone[0] > 0 && cone[0] <= 90) {
    settings.coneAngleRadians = cone[0] * hostsim::kTrueRadiansPerDegree;
  }
  return settings;
}

double boneRestLength(const hostsim::SceneFile *file, ItemId bone) {
  std::vector<double> length = numbersOf(file, bone, "BoneRestLength", 1);
  return !length.empty() && length[0] > 0 ? length[0] : 1;
}

}  // namespace tools
