// What the viewer page shows, as one JSON document: the scene's items and
// their final motion in the host's doubles, the event lanes of every driven
// item as the host reads the module's stored blocks, the source channels the
// events read, inspect's warnings, and the motion paths of driven items and
// their sources. web/src/data.js reads it; its schema is written there.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/export/gltf_export.h"
#include "tools/export/scene_samples.h"
#include "tools/session/scene_session.h"
#include "tools/session/source_channels.h"

namespace tools {

// The page's data in two documents: what the page needs to draw its first
// frame (items, lanes, events) and the series it reads after (every item's
// motion, source channels, paths), which the page carries after its script.
struct ViewerData {
  std::string scene;
  std::string series;
};

// The series as numbers, before they are written into a document: what the
// studio sends as they are.
struct ViewerSeries {
  // Per item sampled (the samples' items, in their order): X Y Z H P B per
  // frame, the host's doubles.
  std::vector<std::vector<double>> motion;
  // The scene's table of source channels, in its order, and the values of
  // the world channels worked out (none for one read relative to the parent,
  // or one not asked for).
  std::vector<SourceChannel> sourceKeys;
  std::vector<std::optional<std::vector<double>>> sources;
  // Every item that has a path (by its index among the scene's items), and
  // the paths worked out: world X Y Z per frame in glTF's frame.
  std::vector<size_t> pathItems;
  std::map<size_t, std::vector<double>> paths;
};

// Which of the series to work out; null: all of them.
struct SeriesWanted {
  std::function<bool(ItemId)> path;
  std::function<bool(const SourceChannel &)> source;
};

// The scene's document and its series as numbers. `items` are the scene's
// items the document lists; `samples` may hold fewer of them (their motion
// alone is given), `itemNodes` is per item of `items`.
struct ViewerParts {
  std::string scene;
  ViewerSeries series;
};
ViewerParts viewerParts(SceneSession &session, const SceneSamples &samples,
                        const std::vector<ItemId> &items, const std::vector<int> &itemNodes,
                        const SeriesWanted &wanted = {});

// `itemNodes`: per item, its node in the glTF of the same samples
// (gltfItemNodes); the page's data is made from the live scene, which it
// evaluates, so that a caller can drop the keys before it builds the glTF.
ViewerData viewerData(SceneSession &session, const SceneSamples &samples,
                      const std::vector<int> &itemNodes);
// The same for a glTF already built: `asset` of the same samples.
ViewerData viewerData(SceneSession &session, const SceneSamples &samples, const GltfAsset &asset);

}  // namespace tools
