// glTF stores motion as float32: a channel value past float32's range, or not
// a number at all, would be written as an infinity no reader takes.
#pragma once

#include "tools/export/scene_samples.h"

namespace tools {

// Throws CommandError naming the first item, frame and channel whose value
// glTF cannot hold: "\"Arm\" at frame 12: its X comes to 1e+300, which glTF's
// float32 cannot hold".
void refuseValuesGltfCannotHold(SceneSession &session, const SceneSamples &samples);

}  // namespace tools
