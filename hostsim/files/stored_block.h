// A Vestrow instance block as a scene file stores it, read on the host side as
// the module reads it: each line as the host's read hands it over (cut to the
// 128-byte line buffer), numbers by the module's own rules (common/
// number_fields.h: 32-bit integers saturate, "nan" and "inf" are numbers), at
// most ten events, names kept to 127 bytes. What the module cannot hold is
// reported beside what it holds. This is all the host side knows of the
// module's stored block: inspect, plot, bake, the viewer and the scene
// generator know it from here, and nothing here comes from the module's code.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostsim/scene/scene.h"

namespace hostsim {

// The server name the module's blocks are stored under.
inline constexpr char kVestrowServerName[] = "ZR_Vestrow";

// What one instance holds: events, and bytes of a source's name.
inline constexpr int32_t kEventsHeld = 10;
inline constexpr size_t kNameBytesHeld = 127;

// An event's item type: the kind of its source.
enum StoredItemType : int32_t {
  STORED_OBJECT = 0,
  STORED_BONE = 1,
  STORED_CAMERA = 2,
  STORED_LIGHT = 3,
};

// A stored integer beyond 32 bits, and the value the module holds for it.
struct SaturatedField {
  std::string name;  // "put frame", "X assign", ...
  int32_t held = 0;
};

struct StoredEvent {
  int32_t itemType = 0;
  std::string sourceName;      // as the module keeps it: at most 127 bytes
  size_t storedNameBytes = 0;  // the name line's length in the file
  int32_t putFrame = 0, startFrame = 0, endFrame = 0;
  double playRate = 1.0;
  std::array<int32_t, 6> assign{};
  std::array<double, 6> amplitude{1, 1, 1, 1, 1, 1};
  // Fields whose stored number lies beyond 32 bits, held saturated to the
  // nearest 32-bit value.
  std::vector<SaturatedField> saturated;
};

struct StoredBlock {
  int32_t enable = 1;
  int32_t storedCount = 0;            // as read, before it is cut to what the list holds
  std::vector<StoredEvent> events;    // the events the module holds, in order
  std::vector<std::string> problems;  // lines that did not read as expected
};

// Reads the block's lines; never fails, reporting what it could not read.
StoredBlock readStoredBlock(const std::vector<std::string> &lines);

// The block's lines in the formats the module's save writes; for values whose
// "%lf" text fits a line (what save writes otherwise is its own matter).
std::vector<std::string> storedBlockLines(const StoredBlock &block);

// Target frames an event drives: [from, to), or from `from` on when endless.
struct Coverage {
  bool never = false;    // the event is never active
  bool endless = false;  // once reached it stays active
  double from = 0, to = 0;
  std::string whyNever;
};
Coverage coverageOf(const StoredEvent &event);
// "[10, 70)", "[10, inf)", or "never".
std::string coverageText(const Coverage &coverage);

// The source channel an assignment word names (0 none, 1 to 6 X to B, 7 none
// that no panel makes), and whether it reads world values.
inline int sourceChannel(int32_t assign) {
  return assign & 7;
}
inline bool readsWorld(int32_t assign) {
  return (assign & 8) != 0;
}

// Whether an event's item type is one of 0 object, 1 bone, 2 camera, 3 light.
bool knownItemType(int32_t itemType);
// The host kind an item type stands for (objects for unknown types).
ItemKind kindOfItemType(int32_t itemType);
// The item evaluation takes for the event: the last of its name in the host's
// walk order, bones of every object included; 0 when none.
ItemId resolveSource(const Scene &scene, const StoredEvent &event);

// resolveSource for every event of a scene at once: each kind's walk is read
// once, so a report on N items driven from N others costs N, not N squared.
// It holds the names as they were when it was made.
class SourceIndex {
 public:
  explicit SourceIndex(const Scene &scene);
  ItemId resolve(const StoredEvent &event) const;

 private:
  std::array<std::unordered_map<std::string, ItemId>, 4> lastByName_;  // by ItemKind
};

}  // namespace hostsim
