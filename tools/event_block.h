// The host's reading of a Vestrow instance block, for inspecting a scene without
// trusting the module's memory: every number as stored, counts unbounded.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/scene.h"

namespace tools {

struct StoredEvent {
  int itemType = 0;
  std::string sourceName;
  long long putFrame = 0, startFrame = 0, endFrame = 0;
  double playRate = 1.0;
  std::array<int, 6> assign{};
  std::array<double, 6> amplitude{1, 1, 1, 1, 1, 1};
  int firstLine = 0;  // 1-based line of the block where the event starts
};

struct StoredBlock {
  int enable = 1;
  long long storedCount = 0;  // as written, which the module may not be able to hold
  std::vector<StoredEvent> events;
  std::vector<std::string> problems;  // lines that did not read as expected
};

// Reads the block's lines; never fails, reporting what it could not read.
StoredBlock readStoredBlock(const std::vector<std::string> &lines);

// Frames an event covers: [putFrame, putFrame + (end - start) / rate), or none.
struct Coverage {
  bool never = false;       // the event is never active
  bool endless = false;     // once reached it stays active
  double from = 0, to = 0;  // target frames, half-open
  std::string whyNever;
};
Coverage coverageOf(const StoredEvent &event);

// Whether an event's item type is one of 0 object, 1 bone, 2 camera, 3 light.
bool knownItemType(int itemType);
// The host kind an item type stands for (objects for unknown types).
hostsim::ItemKind kindOfItemType(int itemType);
// The item evaluation would take for the event: the last of its name in the
// host's walk order, bones of every object included; 0 when none.
ItemId resolveSource(const hostsim::Scene &scene, const StoredEvent &event);

}  // namespace tools
