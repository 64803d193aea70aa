/*
 * Writes the inspection as text and gathers its warnings as lists in the same pass. inspectScene
 * parses each block, prints its heading and event table, and runs eventWarnings on it; the sources
 * of switched-on instances collect in drivenBy, which cycleWarnings searches after the last block.
 * They share one Context, whose warn() files each warning under the instance set at that moment,
 * so the order of these steps matters. instanceBlocks picks the blocks to inspect, and
 * blockWarnings reduces a report to pairs of kind and text.
 */
#include "tools/report/inspect_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "hostsim/text/closest_names.h"

namespace tools {

namespace {

using hostsim::Coverage;
using hostsim::StoredBlock;
using hostsim::StoredEvent;

constexpr size_t kNameShown = 40;
const char *const kTypeNames[] = {"object", "bone", "camera", "light"};
// Indexed by source channel, where X is 1; kTargetChannels below is indexed by the position in
// `assign`, where X is 0.
const char *const kChannelNames[] = {"-", "X", "Y", "Z", "H", "P", "B", "?"};
const char *const kTargetChannels[] = {"X", "Y", "Z", "H", "P", "B"};

// A format with one conversion ignores `b`; the result is cut at 63 characters.
std::string format(const char *fmt, double a, double b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, fmt, a, b);
  return text;
}

std::string channelText(const StoredEvent &e) {
  std::string text;
  for (int n = 0; n < 6; ++n) {
    int source = hostsim::sourceChannel(e.assign[n]);
    if (source == 0) continue;
    if (!text.empty()) text += ", ";
    // The target comes first: position 3 reading world channel 1 at amplitude 0.5 gives "H<-world
    // X x0.5".
    text += std::string(kTargetChannels[n]) + "<-" +
            (hostsim::readsWorld(e.assign[n]) ? "world " : "") + kChannelNames[source];
    if (e.amplitude[n] != 1.0) text += format(" x%g", e.amplitude[n]);
  }
  return text.empty() ? "(own motion)" : text;
}

// The running state of one inspection. It holds references, so the scene and the sources must
// outlive it.
struct Context {
  const hostsim::Scene &scene;
  const hostsim::SourceIndex &sources;
  std::ostringstream out;
  InspectReport report;
  std::string instance;  // what the warnings are about, for the list; empty: the scene
  // `kind` is what warnings of this sort share, for a command that sums them up.
  void warn(const char *kind, const std::string &what) {
    out << "  warning: " << what << "\n";
    report.warnings.push_back(instance.empty() ? what : instance + ": " + what);
    // warnings and warningKinds grow together, so one index fits both; blockWarnings() relies on
    // that. While an instance is set, the report's blockWarnings must already have that block's
    // entry, since the text goes to the last one.
    report.warningKinds.push_back(kind);
    (instance.empty() ? report.sceneWarnings : report.blockWarnings.back()).push_back(what);
  }
};

std::vector<std::string> namesOfKind(const hostsim::Scene &scene, hostsim::ItemKind kind) {
  std::vector<std::string> names;
  for (const hostsim::Item &item : scene.items()) {
    if (item.kind == kind) names.push_back(item.name);
  }
  return names;
}

// One row per event, each column as wide as its widest cell: numbers to the
// right, texts to the left, the channels last and unpadded.
void eventTable(Context &c, const StoredBlock &block) {
  constexpr size_t kColumns = 8;
  const bool rightAligned[kColumns] = {true, true, true, true, true, false, false, false};
  std::vector<std::array<std::string, kColumns>> rows{
      {"#", "put", "start", "end", "rate", "covers frames", "source", "channels"}};
  for (size_t i = 0; i < block.events.size(); ++i) {
    const StoredEvent &e = block.events[i];
    // A name too long for a table row is cut here; the warnings tell it whole.
    std::string name = e.sourceName.size() > kNameShown ? e.sourceName.substr(0, kNameShown) + "..."
                                                        : e.sourceName;
    std::string source =
        std::string(hostsim::knownItemType(e.itemType) ? kTypeNames[e.itemType] : "type ?") +
        " \"" + name + "\"";
    rows.push_back({std::to_string(i + 1), std::to_string(e.putFrame), std::to_string(e.startFrame),
                    std::to_string(e.endFrame), format("%g", e.playRate),
                    hostsim::coverageText(hostsim::coverageOf(e)), source, channelText(e)});
  }
  // The heading row counts too, and widths are in bytes: in a rate column holding "0.25", a rate
  // of "1" gets three spaces before it.
  size_t width[kColumns] = {};
  for (const auto &row : rows) {
    for (size_t k = 0; k < kColumns; ++k) width[k] = std::max(width[k], row[k].size());
  }
  for (const auto &row : rows) {
    std::string line = "  ";
    for (size_t k = 0; k < kColumns; ++k) {
      const std::string pad(k + 1 == kColumns ? 0 : width[k] - row[k].size(), ' ');
      line += rightAligned[k] ? pad + row[k] : row[k] + pad;
      if (k + 1 < kColumns) line += "  ";
    }
    c.out << line << "\n";
  }
}

// The source's name, and what the module makes of one longer than it keeps.
void sourceNameWarnings(Context &c, const std::string &label, const StoredEvent &e) {
  // Needs a known item type, which eventWarnings checks before the call, because the type indexes
  // kTypeNames.
  const std::string kind = kTypeNames[e.itemType];
  const bool cut = e.storedNameBytes > e.sourceName.size();
  const ItemId source = c.sources.resolve(e);
  if (cut) {
    c.warn("source names longer than the module keeps",
           label + ": the source name is " + std::to_string(e.storedNameBytes) +
               " bytes; the module keeps the first " + std::to_string(hostsim::kNameBytesHeld) +
               (source == 0 ? ", so it finds no " + kind + " by it"
                            : " and takes the " + kind + " named by them"));
    // A cut name that finds nothing has said so above, so it is not reported as missing as well.
    return;
  }
  if (source != 0) return;
  // Only names of the wanted kind are compared: a bone's name is no help where a camera is sought.
  std::vector<std::string> near = hostsim::closestNames(
      e.sourceName, namesOfKind(c.scene, hostsim::kindOfItemType(e.itemType)), 3);
  std::string hint;
  for (const std::string &n : near) hint += (hint.empty() ? "" : ", ") + ("\"" + n + "\"");
  c.warn("events whose source is missing", label + ": no " + kind + " named \"" + e.sourceName +
                                               "\"" + (hint.empty() ? "" : "; closest: " + hint));
}

void eventWarnings(Context &c, const StoredBlock &block) {
  if (block.storedCount > hostsim::kEventsHeld || block.storedCount < 0) {
    c.warn("blocks with more events than the module holds",
           "the block stores " + std::to_string(block.storedCount) +
               " events; the module holds 0 to 10 and reads " +
               (block.storedCount < 0 ? std::string("none") : std::string("the first 10")));
  }
  for (const std::string &problem : block.problems)
    c.warn("blocks the module reads otherwise than written", problem);
  // Any value but 1 counts as off, here as in the heading and in the search for cycles.
  if (block.enable != 1)
    c.warn("instances switched off", "switched off (enable " + std::to_string(block.enable) +
                                         "): the module leaves the item's motion alone");
  const size_t held = block.events.size();
  // The first event at each put frame. emplace leaves an existing entry alone, so if events 1, 2
  // and 4 share a frame, 2 and 4 are each reported against 1.
  std::map<int32_t, size_t> putFrames;
  for (size_t i = 0; i < held; ++i) {
    const StoredEvent &e = block.events[i];
    std::string label = "event " + std::to_string(i + 1);
    if (!hostsim::knownItemType(e.itemType)) {
      c.warn("events of an unknown item type",
             label + ": item type " + std::to_string(e.itemType) +
                 " is none of object, bone, camera, light; it never finds a source");
    } else {
      sourceNameWarnings(c, label, e);
    }
    if (e.sourceName == "EndPlugin") {
      c.warn("sources named EndPlugin",
             label + ": a source named EndPlugin ends the block early when the scene is read");
    }
    for (const hostsim::SaturatedField &field : e.saturated) {
      c.warn("numbers beyond 32 bits", label + ": the " + field.name +
                                           " is beyond 32 bits; the module holds it as " +
                                           std::to_string(field.held));
    }
    Coverage cover = hostsim::coverageOf(e);
    if (cover.never) c.warn("events never active", label + " is never active: " + cover.whyNever);
    auto [at, inserted] = putFrames.emplace(e.putFrame, i);
    if (!inserted) {
      c.warn("events sharing a put frame",
             "events " + std::to_string(at->second + 1) + " and " + std::to_string(i + 1) +
                 " share put frame " + std::to_string(e.putFrame) +
                 " (the panel refuses that); event " + std::to_string(i + 1) + " drives there");
    }
    // Each pair is looked at once, from its earlier event.
    for (size_t k = i + 1; k < held; ++k) {
      Coverage later = hostsim::coverageOf(block.events[k]);
      if (cover.never || later.never) continue;
      Coverage both;
      // The shared stretch runs from the later start to the earlier end: 10 to 20 and 15 to 30
      // share 15 to 20. Ranges that only touch, such as 10 to 20 and 20 to 30, share nothing.
      // Pairs with equal put frames are left out below, as the warning about shared put frames
      // covers them.
      both.from = std::max(cover.from, later.from);
      both.to = std::min(cover.to, later.to);
      both.endless = cover.endless && later.endless;
      if (both.from < both.to && block.events[k].putFrame != e.putFrame) {
        c.warn("overlapping events", "events " + std::to_string(i + 1) + " and " +
                                         std::to_string(k + 1) + " overlap on frames " +
                                         hostsim::coverageText(both) + "; event " +
                                         std::to_string(k + 1) + " drives there");
      }
    }
    for (int n = 0; n < 6; ++n) {
      if (hostsim::sourceChannel(e.assign[n]) == 7) {
        c.warn("channels naming source channel 7",
               label + ": channel " + kTargetChannels[n] +
                   " names source channel 7, which does not exist");
      }
    }
  }
}

// Chains of targets and the sources that drive them which lead back to where they began.
void cycleWarnings(Context &c, const std::map<ItemId, std::set<ItemId>> &drivenBy) {
  // Cycles already told, each turned to begin with its smallest id, so that one found again from
  // another of its items is recognised: 5, 2, 9 and 9, 5, 2 both become 2, 9, 5.
  std::set<std::vector<ItemId>> reported;
  for (const auto &entry : drivenBy) {
    const ItemId start = entry.first;
    std::vector<ItemId> path;
    std::set<ItemId> onPath;
    // Searches depth-first from an item through its sources and returns true once it is back at
    // `start`; `path` then holds the cycle and is left filled for the text. An item that drives
    // itself gives a path of one.
    std::function<bool(ItemId)> visit = [&](ItemId item) {
      if (item == start && !path.empty()) return true;
      // Without this, a loop that does not pass through `start` would recurse without end. Such a
      // loop is found when the search begins at one of its own items.
      if (onPath.count(item)) return false;
      auto found = drivenBy.find(item);
      if (found == drivenBy.end()) return false;
      path.push_back(item);
      onPath.insert(item);
      for (ItemId source : found->second) {
        if (visit(source)) return true;
      }
      // A dead end is taken off again, so `path` holds just the chain from `start` to the item
      // being visited.
      path.pop_back();
      onPath.erase(item);
      return false;
    };
    if (!visit(start)) continue;
    std::vector<ItemId> cycle = path;
    std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
    if (!reported.insert(cycle).second) continue;
    std::string text;
    // Each item is followed by the one that drives it, and `start` is repeated to close the ring:
    // "A" <- "B" <- "A".
    for (ItemId id : path) {
      const hostsim::Item *item = c.scene.find(id);
      text += "\"" + (item ? item->name : "?") + "\" <- ";
    }
    const hostsim::Item *first = c.scene.find(start);
    text += "\"" + (first ? first->name : "?") + "\"";
    c.warn("cycles of items driving each other",
           "items drive each other in a cycle: " + text +
               "; the host cuts the cycle and one of them reads the other's own keys");
  }
}

}  // namespace

InspectReport inspectScene(const hostsim::Scene &scene, const std::vector<InstanceBlock> &blocks) {
  // The temporary index lives until the call has returned, which is as long as the Context refers
  // to it.
  return inspectScene(scene, blocks, hostsim::SourceIndex(scene));
}

InspectReport inspectScene(const hostsim::Scene &scene, const std::vector<InstanceBlock> &blocks,
                           const hostsim::SourceIndex &sources) {
  Context c{scene, sources, {}, {}, {}};
  std::map<ItemId, std::set<ItemId>> drivenBy;
  if (blocks.empty()) c.out << "no Vestrow instances in this scene\n";
  for (const InstanceBlock &block : blocks) {
    const hostsim::Item *target = scene.find(block.target);
    StoredBlock stored = hostsim::readStoredBlock(block.lines);
    char id[16];
    std::snprintf(id, sizeof id, "%08X", static_cast<unsigned>(block.target));
    const std::string name = target ? target->name : "?";
    c.out << (target ? hostsim::kindName(target->kind) : "item") << " \"" << name << "\" (" << id
          << "), handler " << block.slot
          << (block.line ? ", line " + std::to_string(block.line) : std::string()) << ": "
          << (stored.enable == 1 ? "on" : "off") << ", " << stored.events.size()
          << (stored.events.size() == 1 ? " event\n" : " events\n");
    if (!stored.events.empty()) eventTable(c, stored);
    c.instance = "\"" + name + "\" handler " + std::to_string(block.slot);
    // Added before the block's warnings are raised, and for a block without any: warn() appends to
    // the last entry, and inspectJson reads the entries by block position.
    c.report.blockWarnings.emplace_back();
    eventWarnings(c, stored);
    // With no instance set, warnings count as the scene's own, as those of cycleWarnings must.
    c.instance.clear();
    // A switched-off instance leaves its item's motion alone, so it cannot be part of a cycle.
    if (stored.enable == 1) {
      for (const StoredEvent &e : stored.events) {
        ItemId source = c.sources.resolve(e);
        if (source != 0) drivenBy[block.target].insert(source);
      }
    }
    c.out << "\n";
  }
  cycleWarnings(c, drivenBy);
  const size_t count = c.report.warnings.size();
  c.out << count << (count == 1 ? " warning\n" : " warnings\n");
  c.report.text = c.out.str();
  // A plain return would copy the report, since a member of a local is not moved by itself.
  return std::move(c.report);
}

std::vector<InstanceBlock> instanceBlocks(const hostsim::SceneFile &file,
                                          const std::string &serverName) {
  std::vector<InstanceBlock> blocks;
  for (const hostsim::HandlerBlock &block : file.handlerBlocks()) {
    if (block.serverName != serverName) continue;
    // One is added to pluginLine because 0 stands for no line, both in the heading and in the
    // JSON.
    blocks.push_back({block.item, block.slot, static_cast<int>(block.pluginLine + 1), block.lines});
  }
  return blocks;
}

std::vector<hostsim::Warning> blockWarnings(const hostsim::Scene &scene,
                                            const hostsim::SceneFile &file,
                                            const std::string &serverName) {
  InspectReport report = inspectScene(scene, instanceBlocks(file, serverName));
  std::vector<hostsim::Warning> warnings;
  // The warnings about cycles are among these too, under their own kind.
  for (size_t i = 0; i < report.warnings.size(); ++i) {
    warnings.push_back({report.warningKinds[i], report.warnings[i]});
  }
  return warnings;
}

}  // namespace tools
