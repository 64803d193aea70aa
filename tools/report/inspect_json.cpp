/*
 * Builds the whole document in memory from the scene, its instance blocks and the finished report.
 * Each block is parsed here for its events, while its warnings are taken from the report by
 * position. Names and warnings become UTF-8 on the way, because dump() throws on a string that is
 * not valid UTF-8.
 */
#include "tools/report/inspect_json.h"

#include <nlohmann/json.hpp>

#include "hostsim/files/stored_block.h"
#include "hostsim/text/host_text.h"
#include "tools/report/event_json.h"
#include "tools/session/item_id.h"

namespace tools {

namespace {

using json = nlohmann::ordered_json;

constexpr int kVersion = 1;

json utf8(const std::vector<std::string> &texts) {
  json list = json::array();
  for (const std::string &text : texts) list.push_back(hostsim::hostTextToUtf8(text));
  return list;
}

json itemJson(const hostsim::Scene &scene, ItemId id) {
  const hostsim::Item *item = scene.find(id);
  // An instance may belong to an item the scene does not hold; its id is still told, and the
  // object keeps the same keys.
  if (!item) return {{"name", nullptr}, {"id", hexItemId(id)}, {"kind", nullptr}};
  return {{"name", hostsim::hostTextToUtf8(item->name)},
          {"id", hexItemId(id)},
          {"kind", hostsim::kindName(item->kind)}};
}

json instanceJson(const hostsim::Scene &scene, const hostsim::SourceIndex &sources,
                  const InstanceBlock &block, const std::vector<std::string> &warnings) {
  hostsim::StoredBlock stored = hostsim::readStoredBlock(block.lines);
  json events = json::array();
  for (size_t i = 0; i < stored.events.size(); ++i) {
    // resolve gives 0 where the event finds no item, and that is written as null.
    ItemId source = sources.resolve(stored.events[i]);
    events.push_back(storedEventJson(stored.events[i], i + 1, "sourceId",
                                     source == 0 ? json(nullptr) : json(hexItemId(source))));
  }
  return {{"item", itemJson(scene, block.target)},
          {"slot", block.slot},
          {"line", block.line == 0 ? json(nullptr) : json(block.line)},
          {"on", stored.enable == 1},
          {"enable", stored.enable},
          {"storedCount", stored.storedCount},
          {"events", std::move(events)},
          {"warnings", utf8(warnings)}};
}

}  // namespace

std::string inspectJson(const hostsim::Scene &scene, const std::vector<InstanceBlock> &blocks,
                        const InspectReport &report) {
  json instances = json::array();
  const hostsim::SourceIndex sources(scene);
  // `report` must come from inspectScene on these same blocks in this order: blockWarnings has one
  // entry for each block, even one without warnings.
  for (size_t i = 0; i < blocks.size(); ++i) {
    instances.push_back(instanceJson(scene, sources, blocks[i], report.blockWarnings[i]));
  }
  json document = {{"schema", "vestrow-host inspect"},
                   {"version", kVersion},
                   {"instances", std::move(instances)},
                   {"sceneWarnings", utf8(report.sceneWarnings)},
                   {"warningCount", report.warnings.size()}};
  return document.dump(2) + "\n";
}

}  // namespace tools
