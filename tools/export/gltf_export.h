// A scene as a glTF 2.0 asset: every item a node with its name, in the scene's
// parent hierarchy, pivots as extra nodes, cameras and lights as glTF cameras
// and KHR_lights_punctual lights, loaded objects' meshes, and every item's
// final motion sampled at every frame of the range into LINEAR samplers, with
// two keys at each jump and without the samples interpolation gives back
// (gltf_keys.h). Axes: see gltf_frame.h.
//
// Nodes, for an item:
//   "NAME"           T(position) R(rotation) S(scale), animated; the item's
//                    world position is its origin, its axes the item's axes
//   "NAME (pivot)"   its child when the pivot is not 0: T(-pivot); the item's
//                    children hang from it, so its world transform is the
//                    item's world transform
//   "NAME (camera)", "NAME (light)"
//                    a child turned to look along the item's forward axis
//   "NAME (mesh)"    the object's mesh, below the node the item's children
//                    hang from (the pivot node, else the item's): one glTF
//                    mesh per object file and layer, one primitive and one
//                    material per surface
// Time: glTF time 0 is the range's first frame, frame f at (f - first) / fps.
// Channels whose samples all equal the first are left out; every node holds
// its values at the first frame. Each channel has its own key times. The
// scene's extras say the frames and rate.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hostsim/io/scratch_file.h"
#include "hostsim/io/text_sink.h"
#include "tools/export/gltf_keys.h"
#include "tools/export/object_meshes.h"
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

// The keys of sampled item i's node as buildGltf keys them, each channel kept
// even where it never changes (then its first and last keys); `times` as
// gltfTimes gives them. For a reader that replaces one node's animation.
struct NodeChannels {
  ChannelKeys translation, rotation, scale;
};
NodeChannels itemChannels(const SceneSamples &samples, size_t i, const std::vector<double> &times);

// The range's glTF times, (frame - first) / fps rounded to float32; throws
// CommandError when two frames fall on one float32 time (past about 2^23
// frames), which glTF's strictly increasing times cannot hold.
std::vector<double> gltfTimes(const FrameRange &range, double framesPerSecond);

// The file in pieces, so that it is written out without a copy of it whole:
// what stands before the binary buffer, the buffer, what follows it.
struct GltfAsset {
  std::string head;
  // The buffer: what went to a scratch file (if anything), then the pieces
  // held; in a .gltf written as base64.
  std::shared_ptr<hostsim::ScratchFile> spilled;
  std::vector<std::string> body;
  bool base64Body = false;
  std::string tail;
  std::vector<int> itemNodes;  // per item of the scene: its node
  size_t nodes = 0;
  size_t channels = 0;  // animated channels written
  size_t keys = 0;      // keys written over all channels
  size_t cameras = 0, lights = 0;
  size_t meshes = 0;  // items with a mesh

  size_t size() const;
  void writeTo(hostsim::TextSink &sink) const;
  std::string bytes() const;
};

// Per item of the scene, the node buildGltf gives it: known before the asset
// is built, for what refers to the asset's nodes.
std::vector<int> gltfItemNodes(const hostsim::Scene &scene);

// Hands the scene's motion to `take` a block of items at a time, in scene
// order, with the index of the block's first item.
using SampleBlocks =
    std::function<void(const std::function<void(const SceneSamples &, size_t)> &take)>;

// Throws CommandError when the scene cannot be a glTF tree (a parent loop),
// the range's times do not increase in float32, or a value is past float32
// (gltf_values.h). `meshes` may be null: no mesh.
// With a `spillFolder` the buffer is kept in a scratch file made there as it
// grows, for a file written out at once.
GltfAsset buildGltf(SceneSession &session, const FrameRange &range, const SampleBlocks &blocks,
                    const SceneMeshes *meshes, GltfForm form, const std::string &spillFolder = {});
// The same from samples of every item held whole.
GltfAsset buildGltf(SceneSession &session, const SceneSamples &samples, GltfForm form,
                    const SceneMeshes *meshes = nullptr);

}  // namespace tools
