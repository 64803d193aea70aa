/*
 * Compares two motion instances part by part and, when they differ, returns a test failure that
 * lists the differences. sameInstance hands each pair of values to one Differences object, which
 * ignores equal pairs and otherwise adds a line to its text and sets a flag. The flag is read
 * once, after the last pair, so a single run reports all differences rather than the first.
 */
#include "tests/support/record/same_instance.h"

#include <cstring>
#include <sstream>
#include <string>

namespace testing_support {

namespace {

class Differences {
 public:
  template <class T>
  void field(const std::string &name, const T &actual, const T &expected) {
    // Bits are compared, not values: a NaN equals a NaN of the same bits, and 0.0 differs from
    // -0.0, where == would say the opposite.
    if (std::memcmp(&actual, &expected, sizeof(T)) == 0) return;
    out_ << "\n  " << name << ": " << actual << " (expected " << expected << ")";
    any_ = true;
  }
  // A text up to its terminator, or its whole buffer when it has none.
  void text(const std::string &name, const char *actual, const char *expected, size_t size) {
    // Bytes after the terminator do not count, so what a longer, earlier text left in the buffer
    // is no difference.
    std::string a(actual, strnlen(actual, size)), e(expected, strnlen(expected, size));
    if (a == e) return;
    out_ << "\n  " << name << ": \"" << a << "\" (expected \"" << e << "\")";
    any_ = true;
  }
  void bytes(const std::string &name, const void *actual, const void *expected, size_t size) {
    if (std::memcmp(actual, expected, size) == 0) return;
    out_ << "\n  " << name << " differ";
    any_ = true;
  }
  bool any() const { return any_; }
  std::string str() const { return out_.str(); }

 private:
  std::ostringstream out_;
  bool any_ = false;
};

}  // namespace

::testing::AssertionResult sameInstance(const MotionInstance &actual,
                                        const MotionInstance &expected) {
  Differences d;
  // Everything in front of fileDir is compared as one block, so a difference there is reported
  // without saying which handle it is.
  d.bytes("panel handles", &actual, &expected, offsetof(MotionInstance, fileDir));
  d.text("fileDir", actual.fileDir, expected.fileDir, sizeof actual.fileDir);
  d.text("filePath", actual.filePath, expected.filePath, sizeof actual.filePath);
  d.field("enable", actual.enable, expected.enable);
  d.field("eventCount", actual.eventCount, expected.eventCount);
  // Goes through all MAX_EVENTS records, not just the first eventCount: leftovers in unused
  // records count as differences.
  for (int i = 0; i < MAX_EVENTS; ++i) {
    const MotionEvent &a = actual.events[i];
    const MotionEvent &e = expected.events[i];
    const std::string at = "events[" + std::to_string(i) + "].";
    d.field(at + "putFrame", a.putFrame, e.putFrame);
    d.field(at + "startFrame", a.startFrame, e.startFrame);
    d.field(at + "endFrame", a.endFrame, e.endFrame);
    d.field(at + "playRate", a.playRate, e.playRate);
    d.field(at + "itemType", a.itemType, e.itemType);
    d.text(at + "itemName", a.itemName, e.itemName, sizeof a.itemName);
    d.field(at + "itemId", a.itemId, e.itemId);
    d.field(at + "resolved", a.resolved, e.resolved);
    for (int n = 0; n < CHANNEL_COUNT; ++n) {
      const std::string channel = "[" + std::to_string(n) + "]";
      d.field(at + "assign" + channel, a.assign[n], e.assign[n]);
      d.field(at + "amplitude" + channel, a.amplitude[n], e.amplitude[n]);
    }
  }
  d.field("selectedEvent", actual.selectedEvent, expected.selectedEvent);
  d.bytes("usedItems", actual.usedItems, expected.usedItems, sizeof actual.usedItems);
  d.field("lastSourceItem", actual.lastSourceItem, expected.lastSourceItem);
  if (!d.any()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "instances differ:" << d.str();
}

}  // namespace testing_support
