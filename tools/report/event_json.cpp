/*
 * Builds one event's JSON object from its stored fields and the coverage computed from them; the
 * caller decides what the source item's key is called and what it holds. Ordered JSON keeps the
 * keys in the order written here.
 */
#include "tools/report/event_json.h"

#include "hostsim/text/host_text.h"

namespace tools {

namespace {

using json = nlohmann::ordered_json;

const char *const kChannelNames[] = {"X", "Y", "Z", "H", "P", "B"};
const char *const kKinds[] = {"object", "bone", "camera", "light"};

json assignments(const hostsim::StoredEvent &e) {
  json assign = json::array();
  for (int n = 0; n < 6; ++n) {
    // Source channels count from 1, so 3 is Z. 0 drives nothing and is left out; 7 lies past the
    // table's end and becomes null.
    int channel = hostsim::sourceChannel(e.assign[n]);
    if (channel == 0) continue;
    assign.push_back({{"target", kChannelNames[n]},
                      {"source", channel <= 6 ? json(kChannelNames[channel - 1]) : json(nullptr)},
                      {"world", hostsim::readsWorld(e.assign[n])},
                      {"amplitude", e.amplitude[n]}});
  }
  return assign;
}

}  // namespace

json storedEventJson(const hostsim::StoredEvent &e, size_t number, const char *sourceKey,
                     json sourceItem) {
  // `never` wins over `endless`: an event that never runs reports endless as false and `to` as
  // null.
  hostsim::Coverage cover = hostsim::coverageOf(e);
  return {
      {"number", number},
      {"source", hostsim::hostTextToUtf8(e.sourceName)},
      {sourceKey, std::move(sourceItem)},
      {"sourceKind", hostsim::knownItemType(e.itemType) ? json(kKinds[e.itemType]) : json(nullptr)},
      {"put", e.putFrame},
      {"start", e.startFrame},
      {"end", e.endFrame},
      {"rate", e.playRate},
      {"from", cover.from},
      {"to", cover.never || cover.endless ? json(nullptr) : json(cover.to)},
      {"endless", cover.endless && !cover.never},
      {"never", cover.never},
      {"whyNever", cover.never ? cover.whyNever : ""},
      {"assign", assignments(e)}};
}

}  // namespace tools
