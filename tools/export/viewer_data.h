// What the viewer page shows: the scene's items and their final motion in the
// host's doubles, the event lanes of every driven item as the host reads the
// module's stored blocks, the source channels the events read, inspect's
// warnings, and the motion paths of driven items and their sources.
// web/src/data.js reads it; its schema is written there.
#pragma once

#include <string>
#include <vector>

#include "tools/export/gltf_export.h"
#include "tools/export/scene_samples.h"
#include "tools/session/scene_session.h"

namespace tools {

// The numbers the page reads after its first frame.
struct ViewerSeries {
  // Per item, X Y Z H P B per frame: the host's own doubles (units, radians).
  std::vector<std::vector<double>> motion;
  // Per source channel, its values per frame (units or degrees) where it is a
  // world channel; none for one read relative to the parent, which is the
  // item's own motion.
  std::vector<std::vector<double>> sources;
  // The items whose motion paths are drawn (the scene document's "paths",
  // ascending) and, for each, its world X Y Z per frame in glTF's frame.
  std::vector<size_t> pathItems;
  std::vector<std::vector<float>> paths;
};

// The page's data: the scene document (JSON), what the page needs to draw its
// first frame (items, lanes, events), and the series it reads after.
struct ViewerContent {
  std::string scene;
  ViewerSeries series;
};

// `itemNodes`: per item, its node in the glTF of the same samples
// (gltfItemNodes); the page's data is made from the live scene, which it
// evaluates, so that a caller can drop the keys before it builds the glTF.
ViewerContent viewerContent(SceneSession &session, const SceneSamples &samples,
                            const std::vector<int> &itemNodes);

// The page's data as two JSON documents, the series' numbers in base64 (the
// studio's live model).
struct ViewerData {
  std::string scene;
  std::string series;
};

// The series as one JSON document: { motion, sources, paths }, as
// web/src/data.js describes it.
std::string seriesJson(const ViewerSeries &series);

// `asset`: the glTF of the same samples.
ViewerData viewerData(SceneSession &session, const SceneSamples &samples, const GltfAsset &asset);

}  // namespace tools
