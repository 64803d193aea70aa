/*
 * Builds the models the studio publishes, in one of two ways. wholeModel samples every item and
 * exports a new glb, which becomes the base for later versions. changedModel starts from the
 * previous model, compares the module's blocks to find the edited items, follows their dependents
 * with reachedBy, and samples only those. It leaves the glb alone and gives the resampled items
 * tracks that replace their animation in it. Parts that are not remade stay shared with the
 * previous model and keep their old stamps, which is what lets answerFor skip them.
 */
#include "tools/studio/studio_model_maker.h"

#include <cstring>
#include <set>

#include "hostsim/files/stored_block.h"
#include "tools/export/gltf_export.h"
#include "tools/export/scene_samples.h"
#include "tools/export/viewer_data.h"

namespace tools {

namespace {

using Bytes = StudioModel::Bytes;

// Numbers as the page reads them: little-endian IEEE 754, as this machine holds them.
template <typename Number>
Bytes numbers(const std::vector<Number> &values) {
  // The bytes are copied into the string, so the caller may free or reuse the vector afterwards.
  return std::make_shared<const std::string>(reinterpret_cast<const char *>(values.data()),
                                             values.size() * sizeof(Number));
}

// The module's blocks of each item, slot by slot.
std::map<ItemId, std::vector<std::string>> moduleBlocks(SceneSession &session) {
  std::map<ItemId, std::vector<std::string>> blocks;
  for (const hostsim::HandlerBlock &block : session.file().handlerBlocks()) {
    if (block.serverName != session.serverName()) continue;
    std::vector<std::string> &lines = blocks[block.item];
    // The slot number goes into the compared lines, so a block that moves to another slot counts
    // as an edit even if its text is the same.
    lines.push_back("slot " + std::to_string(block.slot));
    lines.insert(lines.end(), block.lines.begin(), block.lines.end());
  }
  return blocks;
}

// `edited` and every item whose motion or world place follows from theirs:
// the items whose events read one of them, and their children, on and on.
std::set<ItemId> reachedBy(SceneSession &session, const std::set<ItemId> &edited) {
  const hostsim::Scene &scene = session.scene();
  // Maps an item to those that depend on it, the direction in which a change spreads. If B reads A
  // and C is B's child, editing A reaches A, B and C.
  std::multimap<ItemId, ItemId> readers;
  hostsim::SourceIndex sources(scene);
  for (const hostsim::HandlerBlock &block : session.file().handlerBlocks()) {
    if (block.serverName != session.serverName()) continue;
    for (const hostsim::StoredEvent &e : hostsim::readStoredBlock(block.lines).events) {
      // A zero id means the event resolved to no source item, so it adds no dependency.
      if (ItemId source = sources.resolve(e)) readers.emplace(source, block.item);
    }
  }
  for (const hostsim::Item &item : scene.items()) {
    if (ItemId parent = hostsim::parentOf(scene, item.id)) readers.emplace(parent, item.id);
  }
  std::set<ItemId> reached(edited);
  std::vector<ItemId> next(edited.begin(), edited.end());
  while (!next.empty()) {
    ItemId at = next.back();
    next.pop_back();
    auto [from, to] = readers.equal_range(at);
    for (auto it = from; it != to; ++it) {
      // An item is queued only when first reached, so items that read each other in a circle still
      // end the loop.
      if (reached.insert(it->second).second) next.push_back(it->second);
    }
  }
  return reached;
}

// The node's keys: each channel's times, then its values.
void setTracks(StudioModel::Item &item, const NodeChannels &channels) {
  std::vector<float> all;
  const ChannelKeys *each[] = {&channels.translation, &channels.rotation, &channels.scale};
  for (int c = 0; c < 3; ++c) {
    // The counts are the page's only way to split the one float array: 10 keys in each channel
    // give 10+30, 10+40 and 10+30 floats, 130 in all.
    item.counts[c] = static_cast<int>(each[c]->times.size());
    all.insert(all.end(), each[c]->times.begin(), each[c]->times.end());
    all.insert(all.end(), each[c]->values.begin(), each[c]->values.end());
  }
  item.tracks = numbers(all);
}

}  // namespace

std::shared_ptr<const StudioModel> wholeModel(SceneSession &session, const FrameRange &range,
                                              const SceneMeshes &meshes, unsigned version) {
  auto model = std::make_shared<StudioModel>();
  // Raising base along with version makes every page with an earlier version take the full answer,
  // since its glb is now out of date.
  model->version = model->base = version;
  ViewerContent parts;
  {
    // The samples and the glTF asset live only in this inner scope, so their memory is released
    // before the remaining parts are converted.
    SceneSamples samples = sampleScene(session, range);
    GltfAsset asset = buildGltf(session, samples, GltfForm::Binary, &meshes);
    parts = viewerContent(session, samples, asset.itemNodes);
    model->glb = std::make_shared<const std::string>(asset.bytes());
    for (size_t i = 0; i < samples.items.size(); ++i) {
      StudioModel::Item item;
      item.id = samples.items[i];
      item.node = asset.itemNodes[i];
      item.motion = numbers(parts.series.motion[i]);
      // Swapping with an empty vector frees the doubles at once, where clear() would keep the
      // capacity; otherwise each motion would be held twice until the end.
      std::vector<double>().swap(parts.series.motion[i]);
      item.stamp = item.pathStamp = version;
      model->items.push_back(std::move(item));
    }
  }
  model->scene = std::make_shared<const std::string>(std::move(parts.scene));
  for (size_t p = 0; p < parts.series.pathItems.size(); ++p)
    model->items[parts.series.pathItems[p]].path = numbers(parts.series.paths[p]);
  // sourceKeys and sources run in parallel; an empty series becomes a null part, which the answer
  // sends as null.
  for (size_t s = 0; s < parts.series.sourceKeys.size(); ++s) {
    const auto &[item, channel, world] = parts.series.sourceKeys[s];
    const std::vector<double> &values = parts.series.sources[s];
    model->sources.push_back(
        {item, channel, world, values.empty() ? nullptr : numbers(values), version});
  }
  model->blocks = moduleBlocks(session);
  return model;
}

// Returns null when the items differ in number, id or order from the previous model's, since the
// kept glb and node numbers no longer fit; the caller must then make a whole model.
std::shared_ptr<const StudioModel> changedModel(const StudioModel &before, SceneSession &session,
                                                const FrameRange &range, unsigned version) {
  const std::vector<hostsim::Item> &all = session.scene().items();
  if (all.size() != before.items.size()) return nullptr;
  std::vector<ItemId> ids;
  std::vector<int> nodes;
  std::map<ItemId, size_t> indexOf;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].id != before.items[i].id) return nullptr;
    ids.push_back(all[i].id);
    nodes.push_back(before.items[i].node);
    indexOf[all[i].id] = i;
  }
  // Copies pointers to the parts, not their bytes. base and glb carry over unchanged, so pages
  // that hold this glb can go on with partial answers.
  auto model = std::make_shared<StudioModel>(before);
  model->version = version;
  model->blocks = moduleBlocks(session);
  std::set<ItemId> edited;
  for (const auto &[item, lines] : model->blocks) {
    auto was = before.blocks.find(item);
    if (was == before.blocks.end() || was->second != lines) edited.insert(item);
  }
  // The loop above sees only items that still have blocks; an item that lost its last one shows up
  // only in the previous model.
  for (const auto &[item, lines] : before.blocks) {
    if (!model->blocks.count(item)) edited.insert(item);
  }
  std::set<ItemId> reached = reachedBy(session, edited);
  std::vector<ItemId> resampled;
  // Walking ids rather than the set keeps the scene's order. From here on, k counts within
  // resampled and indexOf turns its ids into places in the model.
  for (ItemId id : ids) {
    if (reached.count(id)) resampled.push_back(id);
  }
  SceneSamples samples = sampleItems(session, range, resampled);
  std::set<std::tuple<ItemId, int, bool>> known;
  for (const StudioModel::Source &s : before.sources) known.insert({s.item, s.channel, s.world});
  SeriesWanted wanted;
  // An unreached item that had no path before is asked for too, because there is no earlier part
  // to fall back on if it has one now.
  wanted.path = [&](ItemId id) { return reached.count(id) || !before.items[indexOf.at(id)].path; };
  wanted.source = [&](const SourceChannel &key) {
    // The key includes the world flag, so a channel that turns from parent-relative to world
    // counts as unknown and is computed.
    return reached.count(std::get<0>(key)) || !known.count(key);
  };
  ViewerContent parts = viewerContent(session, samples, ids, nodes, wanted);
  model->scene = std::make_shared<const std::string>(std::move(parts.scene));
  const std::vector<double> times = gltfTimes(range, samples.framesPerSecond);
  for (size_t k = 0; k < resampled.size(); ++k) {
    StudioModel::Item &item = model->items[indexOf.at(resampled[k])];
    item.motion = numbers(parts.series.motion[k]);
    item.stamp = version;
    // The glb still holds the animation from its base version, so every resampled item needs
    // tracks to override it.
    setTracks(item, itemChannels(samples, k, times));
  }
  std::set<size_t> pathItems(parts.series.pathItems.begin(), parts.series.pathItems.end());
  for (size_t i = 0; i < model->items.size(); ++i) {
    // pathItems names every item that has a path now, computed or not; the others drop the one
    // copied from the previous model.
    if (!pathItems.count(i)) model->items[i].path = nullptr;
  }
  for (size_t p = 0; p < parts.series.pathItems.size(); ++p) {
    // An empty series here stands for a path that was not recomputed, so the copied part and its
    // older stamp stay.
    if (parts.series.paths[p].empty()) continue;
    StudioModel::Item &item = model->items[parts.series.pathItems[p]];
    item.path = numbers(parts.series.paths[p]);
    item.pathStamp = version;
  }
  std::map<std::tuple<ItemId, int, bool>, StudioModel::Source> kept;
  for (const StudioModel::Source &s : before.sources) kept[{s.item, s.channel, s.world}] = s;
  // The table is rebuilt in the new document's order, as the page matches sources by position;
  // kept lets unchanged parts be found by key.
  model->sources.clear();
  for (size_t s = 0; s < parts.series.sourceKeys.size(); ++s) {
    const auto &key = parts.series.sourceKeys[s];
    const auto &[item, channel, world] = key;
    const std::vector<double> &values = parts.series.sources[s];
    if (!values.empty()) {
      model->sources.push_back({item, channel, world, numbers(values), version});
    } else if (world) {
      // Carries the former part over with its former stamp, so a page that already has it is sent
      // null.
      model->sources.push_back(kept.at(key));
    } else {
      model->sources.push_back({item, channel, world, nullptr, version});
    }
  }
  return model;
}

}  // namespace tools
