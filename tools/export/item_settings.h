// What an item's section of the scene file says that the scene model does not
// hold: a camera's lens, a light's kind and colour, a bone's rest length. Each
// comes with the value to use when the file does not say (or when the scene
// comes from no file).
#pragma once

#include <array>

#include "hostsim/files/scene_file.h"

namespace tools {

enum class LightKind { Distant, Point, Spot };

struct CameraSettings {
  double zoomFactor = 3.2;                  // `ZoomFactor`
  int frameWidth = 640, frameHeight = 480;  // `FrameSize`
  // Ours: a zoom factor z sees 2 atan(1 / z) across the frame's width.
  double verticalFieldOfView() const;
  double aspectRatio() const { return static_cast<double>(frameWidth) / frameHeight; }
};

struct LightSettings {
  LightKind kind = LightKind::Point;             // `LightType` 0 distant, 1 point, 2 spot
  std::array<double, 3> color{1, 1, 1};          // `LightColor`, 0 to 1 (or 0 to 255 in old files)
  double intensity = 1;                          // `LightIntensity` (`LgtIntensity` in old files)
  double coneAngleRadians = 0.5235987755982988;  // `ConeAngle`, degrees in the file; 30 by default
};

// `file` may be null: the defaults.
CameraSettings cameraSettings(const hostsim::SceneFile *file, ItemId camera);
LightSettings lightSettings(const hostsim::SceneFile *file, ItemId light);
// `BoneRestLength`; 1 when the file does not say.
double boneRestLength(const hostsim::SceneFile *file, ItemId bone);

}  // namespace tools
