// What the viewer page shows, as one JSON document: the scene's items and
// their final motion in the host's doubles, the event lanes of every driven
// item as the host reads the module's stored blocks, the source channels the
// events read, inspect's warnings, and the motion paths of driven items and
// their sources. web/src/data.js reads it; its schema is written there.
#pragma once

#include <string>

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

// `asset` is the glTF of the same samples (its nodes are named per item).
ViewerData viewerData(SceneSession &session, const SceneSamples &samples, const GltfAsset &asset);

}  // namespace tools
