/*
 * Turns the text lines of an instance block into events, then works out when an event is active
 * and which scene item it takes its motion from. Reading is tolerant: a line that does not read
 * adds a problem, the fields concerned keep their defaults, and the event is still kept.
 * coverageOf and resolveSource work on one stored event at a time and share no state, so they can
 * be called in either order.
 */
#include "tools/event_block.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace tools {

namespace {

// Reads whitespace-separated numbers from a line, stopping at the first that is not one.
class LineNumbers {
 public:
  explicit LineNumbers(const std::string &line) : in_(line) {}
  template <typename T>
  bool next(T &value) {
    if (failed_) return false;
    // Read into a local first: a failed extraction can store 0 in its target, which would wipe the
    // default that value holds.
    T read;
    if (in_ >> read) {
      value = read;
      return true;
    }
    failed_ = true;
    return false;
  }

 private:
  std::istringstream in_;
  bool failed_ = false;
};

// One line for the item type, one for the source name, one for the timing and six for the
// channels.
constexpr size_t kLinesPerEvent = 9;

}  // namespace

StoredBlock readStoredBlock(const std::vector<std::string> &lines) {
  StoredBlock block;
  if (lines.empty()) {
    block.problems.push_back("the block is empty");
    return block;
  }
  LineNumbers head(lines[0]);
  if (!head.next(block.enable) || !head.next(block.storedCount)) {
    block.problems.push_back("line 1 does not hold the switch and the event count");
  }
  // The empty block has returned above, so the subtraction cannot wrap. 19 lines give 18 / 9 = 2
  // events; with 20 to 27 lines it is still 2, and the incomplete rest is not read.
  size_t available = (lines.size() - 1) / kLinesPerEvent;
  // A negative count becomes 0 here; cast directly, -1 would turn into a huge size_t.
  size_t wanted = block.storedCount > 0 ? static_cast<size_t>(block.storedCount) : 0;
  if (wanted > available) {
    block.problems.push_back("the block holds " + std::to_string(available) + " events of the " +
                             std::to_string(block.storedCount) + " it announces");
  }
  for (size_t e = 0; e < std::min(wanted, available); ++e) {
    size_t base = 1 + e * kLinesPerEvent;
    StoredEvent event;
    event.firstLine = static_cast<int>(base + 1);
    auto problem = [&](size_t offset, const char *what) {
      block.problems.push_back("line " + std::to_string(base + offset + 1) + ": " + what +
                               " of event " + std::to_string(e + 1) + " does not read");
    };
    if (!LineNumbers(lines[base]).next(event.itemType)) problem(0, "the item type");
    // Taken whole, since a name may contain spaces that a number reader would split on.
    event.sourceName = lines[base + 1];
    LineNumbers timing(lines[base + 2]);
    if (!timing.next(event.putFrame) || !timing.next(event.startFrame) ||
        !timing.next(event.endFrame) || !timing.next(event.playRate)) {
      problem(2, "the timing");
    }
    for (size_t n = 0; n < 6; ++n) {
      // A fresh reader for each channel, so one bad line does not make the following ones fail.
      LineNumbers channel(lines[base + 3 + n]);
      if (!channel.next(event.assign[n]) || !channel.next(event.amplitude[n])) {
        problem(3 + n, "a channel line");
      }
    }
    block.events.push_back(std::move(event));
  }
  return block;
}

Coverage coverageOf(const StoredEvent &event) {
  Coverage c;
  long long frames = event.endFrame - event.startFrame;
  // Start 10, end 40 and rate 2 give a span of 15, so an event put at frame 100 covers 100 up to
  // but not including 115. Rate 0 gives an infinity, or NaN when the frames are equal.
  double span = static_cast<double>(frames) / event.playRate;
  c.from = static_cast<double>(event.putFrame);
  // Must come first: every ordered comparison with NaN is false, so it would otherwise fall
  // through to the last branch.
  if (std::isnan(span)) {
    c.never = true;
    c.whyNever = "play rate 0 with equal start and end frames";
  } else if (span == 0) {
    c.never = true;
    c.whyNever = "end frame equals start frame";
  } else if (span < 0) {
    // Also catches minus infinity, so the isinf branch below only sees an end after the start at
    // rate 0.
    c.never = true;
    c.whyNever = event.playRate > 0   ? "end frame before start frame at a positive play rate"
                 : event.playRate < 0 ? "end frame after start frame at a negative play rate"
                                      : "end frame before start frame at play rate 0";
  } else if (std::isinf(span)) {
    c.endless = true;
    c.to = span;
  } else {
    c.to = c.from + span;
  }
  return c;
}

bool knownItemType(int itemType) {
  return itemType >= 0 && itemType <= 3;
}

hostsim::ItemKind kindOfItemType(int itemType) {
  switch (itemType) {
    case 1:
      return hostsim::ItemKind::Bone;
    case 2:
      return hostsim::ItemKind::Camera;
    case 3:
      return hostsim::ItemKind::Light;
    default:
      return hostsim::ItemKind::Object;
  }
}

ItemId resolveSource(const hostsim::Scene &scene, const StoredEvent &event) {
  // Without this test an unknown type such as 7 would be looked up among the objects, the default
  // of kindOfItemType.
  if (!knownItemType(event.itemType)) return 0;
  std::vector<ItemId> found = scene.findByName(kindOfItemType(event.itemType), event.sourceName);
  return found.empty() ? 0 : found.back();
}

}  // namespace tools
