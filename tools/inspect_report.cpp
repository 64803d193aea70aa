/*
 * Writes a text report on the event blocks stored for a scene's items: a table of the events in
 * each block, then warnings about what may keep them from working as expected. inspectScene reads
 * each block, has table and warnings written through one shared Context, and notes which source
 * items drive which target. It looks for cycles only after the last block, since a cycle can run
 * through several items.
 */
#include "tools/inspect_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace tools {

namespace {

// The checks on single events stop after this many, although the table prints every event that was
// read.
constexpr int kMaxEvents = 10;
const char *const kTypeNames[] = {"object", "bone", "camera", "light"};
// Indexed by the low three bits of an assign value, so it needs eight entries; kTargetChannels is
// indexed by the position in assign instead.
const char *const kChannelNames[] = {"-", "X", "Y", "Z", "H", "P", "B", "?"};
const char *const kTargetChannels[] = {"X", "Y", "Z", "H", "P", "B"};

hostsim::ItemKind kindOfType(int itemType) {
  switch (itemType) {
    case 1: return hostsim::ItemKind::Bone;
    case 2: return hostsim::ItemKind::Camera;
    case 3: return hostsim::ItemKind::Light;
    default: return hostsim::ItemKind::Object;
  }
}

bool knownType(int itemType) { return itemType >= 0 && itemType <= 3; }

// Levenshtein distance kept in one row: before row[j] is overwritten it still belongs to the
// previous letter of a, and diagonal saves the old row[j - 1]. For "Arm" and "Art" the row goes 0
// 1 2 3, 1 0 1 2, 2 1 0 1, 3 2 1 1, and the last entry, 1, is the result.
size_t editDistance(const std::string &a, const std::string &b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string format(const char *fmt, double a, double b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, fmt, a, b);
  return text;
}

// Coverage without a limit arrives as infinity, which reads better as a word than as "inf".
std::string frames(double v) {
  if (std::isinf(v)) return "end";
  return format("%g", v);
}

// The low three bits of an assign value pick the source channel, 0 for none, and bit 8 asks for
// world values. With 10 in assign[0] and an amplitude of 0.5, 10 & 7 is 2 and 10 & 8 is set, so
// the text is "X<-world Y x0.5".
std::string channelText(const StoredEvent &e) {
  std::string text;
  for (int n = 0; n < 6; ++n) {
    int source = e.assign[n] & 7;
    if (source == 0) continue;
    if (!text.empty()) text += ", ";
    text += std::string(kTargetChannels[n]) + "<-" + ((e.assign[n] & 8) ? "world " : "") +
            kChannelNames[source];
    if (e.amplitude[n] != 1.0) text += format(" x%g", e.amplitude[n]);
  }
  return text.empty() ? "(own motion)" : text;
}

// Warnings must go through warn, or the total at the end of the report and in the result no longer
// matches the text.
struct Context {
  const hostsim::Scene &scene;
  std::ostringstream out;
  int warnings = 0;
  void warn(const std::string &what) {
    out << "  warning: " << what << "\n";
    ++warnings;
  }
};

std::vector<std::string> namesOfKind(const hostsim::Scene &scene, hostsim::ItemKind kind) {
  std::vector<std::string> names;
  for (const hostsim::Item &item : scene.items()) {
    if (item.kind == kind) names.push_back(item.name);
  }
  return names;
}

// The item evaluation would pick: the last of that name in walk order.
ItemId sourceItem(const hostsim::Scene &scene, const StoredEvent &e) {
  // kindOfType turns an unknown type into Object, so without this test such an event could match
  // an object by name. The result 0 means no source throughout this code.
  if (!knownType(e.itemType)) return 0;
  std::vector<ItemId> found = scene.findByName(kindOfType(e.itemType), e.sourceName);
  return found.empty() ? 0 : found.back();
}

void eventTable(Context &c, const StoredBlock &block) {
  c.out << "   #   put  start    end      rate  covers frames      source                     "
           "channels\n";
  for (size_t i = 0; i < block.events.size(); ++i) {
    const StoredEvent &e = block.events[i];
    Coverage cover = coverageOf(e);
    std::string covers =
        cover.never ? "never" : frames(cover.from) + " to " + frames(cover.to);
    std::string source = std::string(knownType(e.itemType) ? kTypeNames[e.itemType] : "type ?") +
                         " \"" + e.sourceName + "\"";
    char row[256];
    std::snprintf(row, sizeof row, "  %2zu %5lld  %5lld  %5lld  %8g  %-17s  %-26s ", i + 1,
                  e.putFrame, e.startFrame, e.endFrame, e.playRate, covers.c_str(),
                  source.c_str());
    // The channel text is added outside row, so a long source name that fills the 256 bytes cannot
    // cut it off.
    c.out << row << channelText(e) << "\n";
  }
}

void eventWarnings(Context &c, const StoredBlock &block) {
  if (block.storedCount > kMaxEvents || block.storedCount < 0) {
    c.warn("the block stores " + std::to_string(block.storedCount) +
           " events; the module holds 0 to 10 and reads " +
           (block.storedCount < 0 ? std::string("none") : std::string("the first 10")));
  }
  for (const std::string &problem : block.problems) c.warn(problem);
  if (block.enable != 1) c.warn("switched off (enable " + std::to_string(block.enable) +
                                "): the module leaves the item's motion alone");
  // Events past the tenth get no warnings of their own, and the pairs compared below stay within
  // the same limit.
  size_t held = std::min<size_t>(block.events.size(), kMaxEvents);
  std::map<long long, size_t> putFrames;
  for (size_t i = 0; i < held; ++i) {
    const StoredEvent &e = block.events[i];
    std::string label = "event " + std::to_string(i + 1);
    if (!knownType(e.itemType)) {
      c.warn(label + ": item type " + std::to_string(e.itemType) +
             " is none of object, bone, camera, light; it never finds a source");
    } else if (sourceItem(c.scene, e) == 0) {
      std::vector<std::string> near =
          closestNames(e.sourceName, namesOfKind(c.scene, kindOfType(e.itemType)), 3);
      std::string hint;
      for (const std::string &n : near) hint += (hint.empty() ? "" : ", ") + ("\"" + n + "\"");
      c.warn(label + ": no " + kTypeNames[e.itemType] + " named \"" + e.sourceName + "\"" +
             (hint.empty() ? "" : "; closest: " + hint));
    }
    if (e.sourceName == "EndPlugin") {
      c.warn(label + ": a source named EndPlugin ends the block early when the scene is read");
    }
    Coverage cover = coverageOf(e);
    if (cover.never) c.warn(label + " is never active: " + cover.whyNever);
    // emplace keeps the first event stored for a put frame, so when events 1, 2 and 3 share one,
    // the warnings pair 1 with 2 and 1 with 3.
    auto [at, inserted] = putFrames.emplace(e.putFrame, i);
    if (!inserted) {
      c.warn("events " + std::to_string(at->second + 1) + " and " + std::to_string(i + 1) +
             " share put frame " + std::to_string(e.putFrame) +
             " (the panel refuses that); event " + std::to_string(i + 1) + " drives there");
    }
    for (size_t k = i + 1; k < held; ++k) {
      Coverage later = coverageOf(block.events[k]);
      if (cover.never || later.never) continue;
      // The shared stretch runs from the later start to the earlier end: 0 to 20 and 15 to 30 give
      // 15 to 20. Ranges that only touch, such as 0 to 20 and 20 to 30, do not count. Pairs with
      // the same put frame are left to the warning above.
      double from = std::max(cover.from, later.from), to = std::min(cover.to, later.to);
      if (from < to && block.events[k].putFrame != e.putFrame) {
        c.warn("events " + std::to_string(i + 1) + " and " + std::to_string(k + 1) +
               " overlap on frames " + frames(from) + " to " + frames(to) + "; event " +
               std::to_string(k + 1) + " drives there");
      }
    }
    for (int n = 0; n < 6; ++n) {
      if ((e.assign[n] & 7) == 7) {
        c.warn(label + ": channel " + kTargetChannels[n] + " names source channel 7, which does not exist");
      }
    }
  }
}

// Targets reachable from `from` through the sources that drive them.
void cycleWarnings(Context &c, const std::map<ItemId, std::set<ItemId>> &drivenBy) {
  // Cycles already reported, each stored with its smallest id first.
  std::set<std::vector<ItemId>> reported;
  for (const auto &entry : drivenBy) {
    const ItemId start = entry.first;  // a structured binding cannot be captured before C++20
    std::vector<ItemId> path;
    std::set<ItemId> onPath;
    // Depth-first search for a way from start back to itself. On success path is left holding
    // exactly the items of the cycle, because every dead end takes its item off again. An item
    // that drives itself is found too: path holds it once when visit meets it again.
    std::function<bool(ItemId)> visit = [&](ItemId item) {
      if (item == start && !path.empty()) return true;
      // Stops the recursion on a cycle that does not pass through start; that one is found when
      // the outer loop starts from one of its own items.
      if (onPath.count(item)) return false;
      auto found = drivenBy.find(item);
      if (found == drivenBy.end()) return false;
      path.push_back(item);
      onPath.insert(item);
      for (ItemId source : found->second) {
        if (visit(source)) return true;
      }
      path.pop_back();
      onPath.erase(item);
      return false;
    };
    if (!visit(start)) continue;
    std::vector<ItemId> cycle = path;
    // The same cycle is met again from each of its items, so it is turned to begin with its
    // smallest id before the lookup: 5, 3, 9 and 9, 5, 3 both become 3, 9, 5. Sorting would lose
    // the direction and merge different cycles.
    std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
    if (!reported.insert(cycle).second) continue;
    std::string text;
    for (ItemId id : path) {
      const hostsim::Item *item = c.scene.find(id);
      text += "\"" + (item ? item->name : "?") + "\" <- ";
    }
    const hostsim::Item *first = c.scene.find(start);
    text += "\"" + (first ? first->name : "?") + "\"";
    c.warn("items drive each other in a cycle: " + text +
           "; the host cuts the cycle and one of them reads the other's own keys");
  }
}

}  // namespace

std::vector<std::string> closestNames(const std::string &name,
                                      const std::vector<std::string> &candidates, size_t most) {
  std::vector<std::pair<size_t, std::string>> scored;
  std::set<std::string> seen;
  // Half the name's length, but at least 2, may differ: "Ball" allows 2 edits and a name of ten
  // letters allows 5.
  size_t limit = std::max<size_t>(2, name.size() / 2);
  for (const std::string &candidate : candidates) {
    if (!seen.insert(candidate).second) continue;
    size_t d = editDistance(name, candidate);
    if (d <= limit) scored.emplace_back(d, candidate);
  }
  // A stable sort keeps candidates at equal distance in the order they were given, here the
  // scene's item order.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  std::vector<std::string> names;
  for (size_t i = 0; i < scored.size() && i < most; ++i) names.push_back(scored[i].second);
  return names;
}

InspectReport inspectScene(const hostsim::Scene &scene, const std::vector<InstanceBlock> &blocks) {
  Context c{scene, {}, 0};
  std::map<ItemId, std::set<ItemId>> drivenBy;
  if (blocks.empty()) c.out << "no Vestrow instances in this scene\n";
  for (const InstanceBlock &block : blocks) {
    const hostsim::Item *target = scene.find(block.target);
    StoredBlock stored = readStoredBlock(block.lines);
    char id[16];
    std::snprintf(id, sizeof id, "%08X", static_cast<unsigned>(block.target));
    c.out << (target ? hostsim::kindName(target->kind) : "item") << " \""
          << (target ? target->name : "?") << "\" (" << id << "), handler " << block.slot
          << (block.line ? ", line " + std::to_string(block.line) : std::string()) << ": "
          << (stored.enable == 1 ? "on" : "off") << ", " << stored.events.size()
          << (stored.events.size() == 1 ? " event\n" : " events\n");
    if (!stored.events.empty()) eventTable(c, stored);
    eventWarnings(c, stored);
    // A block that is switched off drives nothing, so it must not add to a cycle. Several events,
    // or several handlers of one item, that name the same source collapse into one entry of the
    // set.
    if (stored.enable == 1) {
      for (const StoredEvent &e : stored.events) {
        ItemId source = sourceItem(scene, e);
        if (source != 0) drivenBy[block.target].insert(source);
      }
    }
    c.out << "\n";
  }
  cycleWarnings(c, drivenBy);
  c.out << c.warnings << (c.warnings == 1 ? " warning\n" : " warnings\n");
  return {c.out.str(), c.warnings};
}

}  // namespace tools
