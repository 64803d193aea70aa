/*
 * Charges each item one unit per frame, then adds the cost of looking up the event sources in its
 * blocks of the session's module. Items per kind are counted beforehand, so an event's cost is a
 * division rather than another walk over the scene.
 */
#include "tools/bake/bake_cost.h"

#include <array>
#include <unordered_map>

#include "hostsim/files/stored_block.h"

namespace tools {

std::vector<double> bakeCosts(SceneSession &session, const BakePlan &plan) {
  const double frames = static_cast<double>(plan.range.count());
  std::unordered_map<ItemId, size_t> positions;
  for (size_t p = 0; p < plan.items.size(); ++p) positions.emplace(plan.items[p].item, p);
  // The items a walk of each kind passes, by kind (HOST_OBJECT to HOST_BONE).
  std::array<double, 4> ofKind{};
  for (const hostsim::Item &item : session.scene().items()) {
    ofKind[static_cast<size_t>(item.kind)] += 1;
  }
  std::vector<double> costs(plan.items.size(), frames);
  for (const hostsim::HandlerBlock &block : session.file().handlerBlocks()) {
    auto at = positions.find(block.item);
    if (block.serverName != session.serverName() || at == positions.end()) continue;
    for (const hostsim::StoredEvent &e : hostsim::readStoredBlock(block.lines).events) {
      if (!hostsim::knownItemType(e.itemType)) continue;
      size_t kind = static_cast<size_t>(hostsim::kindOfItemType(e.itemType));
      // With 200 scene items of the source's kind and 50 names per unit, each such event adds 4,
      // as much as four more frames.
      costs[at->second] += ofKind[kind] / kNamesPerItemFrame;
    }
  }
  return costs;
}

}  // namespace tools
