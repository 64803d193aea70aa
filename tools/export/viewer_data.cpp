/*
 * Turns a sampled scene into a JSON document and the number series that go with it. Items are
 * named throughout by their index in the samples, and null stands for an item outside them. The
 * lanes are read first from the stored blocks; on the way they register the source channels and
 * the items whose paths are wanted, and the later steps then evaluate the scene for just those.
 * seriesJson() and viewerData() put the series into a second document in base64.
 */
#include "tools/export/viewer_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "hostsim/files/stored_block.h"
#include "hostsim/text/host_text.h"
#include "tools/export/base64.h"
#include "tools/export/gltf_frame.h"
#include "tools/export/item_settings.h"
#include "tools/report/event_json.h"
#include "tools/report/inspect_report.h"
#include "tools/session/item_id.h"
#include "tools/session/scoped_evaluation.h"
#include "tools/session/source_channels.h"

namespace tools {

namespace {

using nlohmann::json;

// Indexed by a channel from 0 to 5, in the order in which items() lays out the six numbers of a
// frame.
const char *const kChannelNames[] = {"X", "Y", "Z", "H", "P", "B"};

// The JSON library throws when it dumps text that isn't valid UTF-8, so the host's text is
// converted before it enters the document.
std::vector<std::string> utf8(const std::vector<std::string> &lines) {
  std::vector<std::string> out;
  for (const std::string &line : lines) out.push_back(hostsim::hostTextToUtf8(line));
  return out;
}

// Good for one build(), which moves the series out. It holds the session, samples and node list by
// reference, so they must outlive it.
class DataBuilder {
 public:
  DataBuilder(SceneSession &session, const SceneSamples &samples, const std::vector<int> &itemNodes)
      : session_(session), samples_(samples), itemNodes_(itemNodes) {
    for (size_t i = 0; i < samples_.items.size(); ++i) indexOf_[samples_.items[i]] = i;
  }

  // The order of the steps matters. lanes() fills the source table, the set of path items and the
  // scene warnings, so sources() must come after it, and findPaths() after both. The series goes
  // out by move, which is why the path items are copied into the document before the return.
  ViewerContent build() {
    const FrameRange &range = samples_.range;
    json frames = {{"first", range.first},
                   {"last", range.last},
                   {"step", range.step},
                   {"count", range.count()}};
    json data = {{"format", 1},
                 {"title", title()},
                 {"framesPerSecond", samples_.framesPerSecond},
                 {"frames", frames},
                 {"items", items()}};
    data["lanes"] = lanes();
    data["sources"] = sources();
    data["sceneWarnings"] = sceneWarnings_;
    findPaths();
    data["paths"] = series_.pathItems;
    return {data.dump(), std::move(series_)};
  }

 private:
  std::string title() const {
    if (!session_.hasFile()) return "scene";
    return hostsim::hostTextToUtf8(std::filesystem::path(session_.scenePath()).filename().string());
  }

  // An item that was not sampled has no index the page could use, so it becomes null rather than
  // an error.
  json itemIndex(ItemId id) const {
    auto found = indexOf_.find(id);
    return found == indexOf_.end() ? json(nullptr) : json(found->second);
  }

  // Fills series_.motion in step with the list, so entry i of each is the same item. `itemNodes_`
  // is read by the same index and must hold a node for each sampled item.
  json items() {
    std::set<ItemId> driven;
    for (ItemId id : session_.drivenItems()) driven.insert(id);
    const hostsim::SceneFile *file = session_.hasFile() ? &session_.file() : nullptr;
    json list = json::array();
    for (size_t i = 0; i < samples_.items.size(); ++i) {
      const hostsim::Item &item = *session_.scene().find(samples_.items[i]);
      // Six numbers a frame, position before rotation: channel c of frame f is at 6 * f + c, so
      // the first rotation value of frame 2 is at 15.
      std::vector<double> motion;
      motion.reserve(samples_.motion[i].size() * 6);
      for (const hostsim::LocalMotion &m : samples_.motion[i]) {
        motion.insert(motion.end(), m.position.begin(), m.position.end());
        motion.insert(motion.end(), m.rotation.begin(), m.rotation.end());
      }
      ItemId parent = hostsim::parentOf(session_.scene(), item.id);
      json entry = {{"name", hostsim::hostTextToUtf8(item.name)},
                    {"id", hexItemId(item.id)},
                    {"kind", hostsim::kindName(item.kind)},
                    {"parent", parent == 0 ? json(nullptr) : itemIndex(parent)},
                    {"node", itemNodes_[i]},
                    {"driven", driven.count(item.id) > 0}};
      series_.motion.push_back(std::move(motion));
      if (item.kind == hostsim::ItemKind::Bone) entry["restLength"] = boneRestLength(file, item.id);
      list.push_back(std::move(entry));
    }
    return list;
  }

  // `index` counts from 0, while the number shown counts from 1. An event whose source can't be
  // resolved gets null as its source item.
  json event(const hostsim::StoredEvent &e, size_t index) {
    ItemId source = hostsim::resolveSource(session_.scene(), e);
    return json(storedEventJson(e, index + 1, "sourceItem",
                                source == 0 ? json(nullptr) : itemIndex(source)));
  }

  // The number of the event that drives at each frame of the range (0: none):
  // of the events the module holds that cover the frame, the one latest in
  // the list.
  json driving(const hostsim::StoredBlock &block) const {
    json numbers = json::array();
    size_t held = block.events.size();
    std::vector<hostsim::Coverage> covers;
    for (const hostsim::StoredEvent &e : block.events) covers.push_back(hostsim::coverageOf(e));
    for (long long f = 0; f < samples_.range.count(); ++f) {
      double frame = samples_.range.frame(f);
      size_t number = 0;
      // A block that isn't enabled gets 0 at each frame, so the list still has one number per
      // frame.
      if (block.enable == 1) {
        // Searched from the back, so the first hit is the latest in the list. A coverage holds its
        // start but not its end: with events over 0 to 10 and 5 to 20, frame 3 gives 1, frame 7
        // gives 2 and frame 20 gives 0.
        for (size_t i = held; i-- > 0;) {
          const hostsim::Coverage &c = covers[i];
          if (!c.never && c.from <= frame && (c.endless || frame < c.to)) {
            number = i + 1;
            break;
          }
        }
      }
      numbers.push_back(number);
    }
    return numbers;
  }

  // The source channels a lane's events read, each an index into the scene's
  // table of source channels, with the target channels it drives.
  json laneSources(const std::vector<hostsim::StoredEvent> &events) {
    // A set, so a channel that several events read is listed once for the lane; its `drives` then
    // tell the events apart.
    std::set<SourceChannel> read = sourceChannels(session_.scene(), events, {0, 1, 2, 3, 4, 5});
    json list = json::array();
    for (const SourceChannel &key : read) {
      const auto &[source, channel, world] = key;
      json drives = json::array();
      for (size_t i = 0; i < events.size(); ++i) {
        if (hostsim::resolveSource(session_.scene(), events[i]) != source) continue;
        for (int n = 0; n < 6; ++n) {
          int a = events[i].assign[n];
          // The channel in the key counts from 0 and sourceChannel() from 1, hence the + 1. An
          // event that feeds one source channel to both X and H adds two entries with the same
          // event number.
          if (hostsim::sourceChannel(a) == channel + 1 && hostsim::readsWorld(a) == world)
            drives.push_back({{"event", i + 1}, {"target", kChannelNames[n]}});
        }
      }
      list.push_back({{"source", sourceIndex(key)}, {"drives", drives}});
    }
    return list;
  }

  // Gives a channel its place in the scene's table, the same one each time it is asked for. The
  // size is taken before the insertion, so the third new channel gets 2, which is also its place
  // in sourceOrder_. The source item is marked for a motion path as well.
  size_t sourceIndex(const SourceChannel &key) {
    auto [at, added] = sourceIndex_.emplace(key, sourceIndex_.size());
    if (added) sourceOrder_.push_back(key);
    pathItems_.insert(std::get<0>(key));
    return at->second;
  }

  // Every source channel any lane reads, once. A channel read relative to the
  // parent is the item's own motion, which the page has; world channels carry
  // their values.
  json sources() {
    json list = json::array();
    std::vector<SourceChannel> worldChannels;
    for (const auto &[source, channel, world] : sourceOrder_) {
      const std::string name = hostsim::hostTextToUtf8(session_.scene().find(source)->name);
      list.push_back(
          {{"item", itemIndex(source)},
           {"channel", kChannelNames[channel]},
           {"world", world},
           {"label", std::string(world ? "world " : "") + kChannelNames[channel] + " of " + name}});
      if (world) worldChannels.push_back({source, channel, world});
    }
    hostsim::Motion &motion = session_.host().motion;
    long long frames = samples_.range.count();
    std::vector<std::vector<double>> numbers(worldChannels.size(),
                                             std::vector<double>(static_cast<size_t>(frames)));
    // Results are stored by channel and frame, so the order in which the calls come doesn't
    // matter.
    askInEvaluations(motion, worldChannels.size(), frames,
                     framesPerEvaluation(worldChannels.size()), [&](size_t i, long long f) {
                       const auto &[source, channel, world] = worldChannels[i];
                       numbers[i][static_cast<size_t>(f)] =
                           sourceValue(motion, source, channel, world, samples_.timeOf(f));
                     });
    // Keeps series_.sources parallel to sourceOrder_, with an empty list for a channel that isn't
    // a world one. For a local, a world and another world channel, the entries are empty,
    // numbers[0] and numbers[1].
    size_t next = 0;
    for (const auto &key : sourceOrder_) {
      series_.sources.push_back(std::get<2>(key) ? std::move(numbers[next++])
                                                 : std::vector<double>());
    }
    return list;
  }

  json lanes() {
    json list = json::array();
    std::vector<InstanceBlock> blocks;
    std::set<std::string> laneWarnings;
    for (const hostsim::HandlerBlock &block : session_.file().handlerBlocks()) {
      // Blocks of other modules are passed over, and so are those on items outside the samples,
      // which would have no index or motion to refer to.
      if (block.serverName != session_.serverName() || !indexOf_.count(block.item)) continue;
      InstanceBlock instance{block.item, block.slot, static_cast<int>(block.pluginLine + 1),
                             block.lines};
      blocks.push_back(instance);
      hostsim::StoredBlock stored = hostsim::readStoredBlock(block.lines);
      json events = json::array();
      for (size_t i = 0; i < stored.events.size(); ++i)
        events.push_back(event(stored.events[i], i));
      // Each lane is inspected alone so that its warnings can be shown with it. The texts are also
      // gathered, to be told apart from those of the joint inspection below.
      std::vector<std::string> warnings = utf8(inspectScene(session_.scene(), {instance}).warnings);
      laneWarnings.insert(warnings.begin(), warnings.end());
      pathItems_.insert(block.item);
      list.push_back({{"item", itemIndex(block.item)},
                      {"slot", block.slot},
                      {"enabled", stored.enable == 1},
                      {"events", events},
                      {"driving", driving(stored)},
                      {"warnings", warnings},
                      {"sources", laneSources(stored.events)}});
    }
    // What inspect says of the scene as a whole (items driving each other in a cycle).
    for (const std::string &warning : utf8(inspectScene(session_.scene(), blocks).warnings)) {
      // Compared by text: a warning that some lane already shows is not repeated for the scene.
      if (!laneWarnings.count(warning)) sceneWarnings_.push_back(warning);
    }
    return list;
  }

  // World positions in glTF's frame, frame after frame, in float32: they are
  // only drawn. In the order of the items' indices.
  void findPaths() {
    hostsim::Motion &motion = session_.host().motion;
    // pathItems_ is ordered by item id; this map reorders it by index, which the series promises.
    // Each path item must be among the samples, as at() throws for one that isn't.
    std::map<size_t, ItemId> byIndex;
    for (ItemId id : pathItems_) byIndex[indexOf_.at(id)] = id;
    std::vector<ItemId> items;
    for (const auto &[index, id] : byIndex) {
      series_.pathItems.push_back(index);
      items.push_back(id);
    }
    long long frames = samples_.range.count();
    series_.paths.assign(items.size(), std::vector<float>(3 * static_cast<size_t>(frames)));
    askInEvaluations(motion, items.size(), frames, framesPerEvaluation(items.size()),
                     [&](size_t i, long long f) {
                       double world[3];
                       motion.param(items[i], PARAM_WORLD_POSITION, samples_.timeOf(f), world);
                       hostsim::Vec3 p = gltf::position({world[0], world[1], world[2]});
                       for (int c = 0; c < 3; ++c)
                         series_.paths[i][3 * static_cast<size_t>(f) + c] =
                             static_cast<float>(p[c]);
                     });
  }

  SceneSession &session_;
  const SceneSamples &samples_;
  const std::vector<int> &itemNodes_;
  std::map<ItemId, size_t> indexOf_;
  std::set<ItemId> pathItems_;
  std::map<SourceChannel, size_t> sourceIndex_;
  std::vector<SourceChannel> sourceOrder_;
  std::vector<std::string> sceneWarnings_;
  ViewerSeries series_;
};

}  // namespace

ViewerContent viewerContent(SceneSession &session, const SceneSamples &samples,
                            const std::vector<int> &itemNodes) {
  return DataBuilder(session, samples, itemNodes).build();
}

// Motion and sources are arrays in index order, but paths is an object keyed by item index, since
// only some items have one. An empty source list becomes null, which tells the reader to use the
// item's own motion.
std::string seriesJson(const ViewerSeries &series) {
  json motion = json::array();
  for (const std::vector<double> &values : series.motion) motion.push_back(doublesBase64(values));
  json sources = json::array();
  for (const std::vector<double> &values : series.sources)
    sources.push_back(values.empty() ? json(nullptr) : json(doublesBase64(values)));
  json paths = json::object();
  for (size_t i = 0; i < series.pathItems.size(); ++i)
    paths[std::to_string(series.pathItems[i])] = floatsBase64(series.paths[i]);
  return json{
      {"motion", std::move(motion)}, {"sources", std::move(sources)}, {"paths", std::move(paths)}}
      .dump();
}

ViewerData viewerData(SceneSession &session, const SceneSamples &samples, const GltfAsset &asset) {
  // The evaluation happens here, while the session is live; what follows works on the finished
  // content alone.
  ViewerContent content = viewerContent(session, samples, asset.itemNodes);
  return {std::move(content.scene), seriesJson(content.series)};
}

}  // namespace tools
