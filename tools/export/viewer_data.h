// What the viewer page shows, as one JSON document: the scene's items and
// their final motion in the host's doubles, the event lanes of every driven
// item as the host reads the module's stored blocks, the source channels the
// events read, inspect's warnings, and the motion paths of driven items and
// their sources. web/src/data.js reads it; its schema is written there.
#pragma once

#include <string>
#include <vector>

#include "tools/export/gltf_export.h"
#include "tools/export/scene_samples.h"
#include "tools/session/scene_session.h"

namespace tools {

// The page's data in two documents: what the page needs to draw its first
// frame (items, lanes, events) and the series it reads after (every item's
// motion, source channels, paths), which the page carries after its script.
struct ViewerData {
  std::string scene;
  std::string series;
};

// `itemNodes`: per item, its node in the glTF of the same samples
// (gltfItemNodes); the page's data is made from the live scene, which it
// evaluates, so that a caller can drop the keys before it builds the glTF.
ViewerData viewerData(SceneSession &session, const SceneSamples &samples,
                      const std::vector<int> &itemNodes);
// The same for a glTF already built: `asset` of the same samples.
ViewerData viewerData(SceneSession &session, const SceneSamples &samples, const GltfAsset &asset);

}  // namespace tools
