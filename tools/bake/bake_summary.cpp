/*
 * Gathers the plan, the scene's item kinds and the bake's results into one JSON text and returns
 * it, writing no file itself. Keys keep the order they are listed in, because the json type is the
 * ordered one.
 */
#include "tools/bake/bake_summary.h"

#include <nlohmann/json.hpp>

#include "hostsim/text/host_text.h"
#include "tools/session/item_id.h"

namespace tools {

namespace {

using json = nlohmann::ordered_json;

constexpr int kVersion = 1;

// An empty path becomes null, while "-" stays a string, so a reader can tell an output not asked
// for from a standard stream.
json pathJson(const std::string &path) {
  return path.empty() ? json(nullptr) : json(hostsim::hostTextToUtf8(path));
}

}  // namespace

std::string bakeSummaryJson(const hostsim::Scene &scene, const BakePlan &plan,
                            const BakeSummary &summary) {
  json items = json::array();
  for (const BakedItem &baked : plan.items) {
    // An item the scene does not find is still listed, with a null kind.
    const hostsim::Item *item = scene.find(baked.item);
    items.push_back({{"name", hostsim::hostTextToUtf8(baked.name)},
                     {"id", hexItemId(baked.item)},
                     {"kind", item ? json(hostsim::kindName(item->kind)) : json(nullptr)}});
  }
  json warnings = json::array();
  for (const hostsim::Warning &warning : summary.warnings) {
    warnings.push_back({{"kind", warning.kind}, {"text", hostsim::hostTextToUtf8(warning.text)}});
  }
  // The count comes from the summary, as the JSON array of warnings is moved from here.
  json document = {{"schema", "vestrow-host bake"},
                   {"version", kVersion},
                   {"scene", pathJson(summary.scene)},
                   {"frames",
                    {{"first", plan.range.first},
                     {"last", plan.range.last},
                     {"step", plan.range.step},
                     {"count", plan.range.count()},
                     {"framesPerSecond", plan.framesPerSecond}}},
                   {"items", std::move(items)},
                   {"outputs", {{"csv", pathJson(summary.csv)}, {"scene", pathJson(summary.out)}}},
                   {"workers", summary.workers},
                   {"warnings", std::move(warnings)},
                   {"warningCount", summary.warnings.size()}};
  return document.dump(2) + "\n";
}

}  // namespace tools
