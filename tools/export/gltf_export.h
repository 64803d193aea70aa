// A scene as a glTF 2.0 asset: every item a node with its name, in the scene's
// parent hierarchy, pivots as extra nodes, cameras and lights as glTF cameras
// and KHR_lights_punctual lights, and every item's final motion sampled at every
// frame of the range into LINEAR samplers. Axes: see gltf_frame.h.
//
// Nodes, for an item:
//   "NAME"           T(position) R(rotation) S(scale), animated; the item's
//                    world position is its origin, its axes the item's axes
//   "NAME (pivot)"   its child when the pivot is not 0: T(-pivot); the item's
//                    children hang from it, so its world transform is the
//                    item's world transform
//   "NAME (camera)", "NAME (light)"
//                    a child turned to look along the item's forward axis
// Time: glTF time 0 is the range's first frame, frame f at (f - first) / fps.
// Channels whose samples all equal the first are left out; every node holds
// its values at the first frame. The scene's extras say the frames and rate.
#pragma once

#include <string>
#include <vector>

#include "tools/export/scene_samples.h"
#include "tools/session/scene_session.h"

namespace tools {

enum class GltfForm { Binary, Text };

// .glb: binary; .gltf: JSON with the buffer inside as a data URI. Throws
// CommandError for any other ending.
GltfForm gltfFormOf(const std::string &path);

// An item's motion in glTF's frame, in doubles, frame after frame: 3, 4 and 3
// numbers per frame. Each quaternion is on the same side as the one before it,
// so that interpolating between two frames takes the short way.
struct NodeMotion {
  std::vector<double> translation, rotation, scale;
};
NodeMotion nodeMotion(const std::vector<hostsim::LocalMotion> &motion);

// The range's glTF times, (frame - first) / fps rounded to float32; throws
// CommandError when two frames fall on one float32 time (past about 2^23
// frames), which glTF's strictly increasing times cannot hold.
std::vector<double> gltfTimes(const FrameRange &range, double framesPerSecond);

struct GltfAsset {
  std::string bytes;           // the file
  std::vector<int> itemNodes;  // per item of the samples: its node
  size_t nodes = 0;
  size_t channels = 0;  // animated channels written
  size_t cameras = 0, lights = 0;
};

// Throws CommandError when the scene cannot be a glTF tree (a parent loop) or
// the range's times do not increase in float32.
GltfAsset buildGltf(SceneSession &session, const SceneSamples &samples, GltfForm form);

}  // namespace tools
