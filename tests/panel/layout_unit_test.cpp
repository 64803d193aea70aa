// The layout operations on stand-alone controls: what they place, in which
// order, and how they treat null controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/layout.h"

namespace {

// The callbacks receive a bare PanelControl; its toolkitData leads back to the whole fake. The
// fixture's controls share one log, which keeps the order of writes across them.
struct FakeControl {
  PanelControl record;
  std::string name;
  int32_t tags[4];  // X, Y, W, H
  std::vector<std::string> *log;
};

void HOST_CALL noDraw(PanelControl *, int32_t) {}
// The tag number is the index into tags, so tags 0 to 3 must mean X, Y, W and H.
void HOST_CALL getTag(PanelControl *c, int32_t tag, PanelValue *value) {
  value->intValue = static_cast<FakeControl *>(c->toolkitData)->tags[tag];
}
// Logs a write even when the value stays the same. A tag other than TAG_X is logged as y.
void HOST_CALL setTag(PanelControl *c, int32_t tag, const PanelValue *value) {
  FakeControl *fake = static_cast<FakeControl *>(c->toolkitData);
  fake->tags[tag] = static_cast<int32_t>(value->intValue);
  fake->log->push_back(fake->name + (tag == TAG_X ? ".x=" : ".y=") +
                       std::to_string(value->intValue));
}

class Layout : public ::testing::Test {
 protected:
  PanelControl *make(const char *name, int32_t x, int32_t y, int32_t w, int32_t h) {
    FakeControl *fake =
        new FakeControl{{noDraw, getTag, setTag, nullptr}, name, {x, y, w, h}, &log};
    // Needs the object's address, so it can't be part of the initializer above.
    fake->record.toolkitData = fake;
    controls.push_back(fake);
    return &fake->record;
  }
  ~Layout() override {
    for (FakeControl *c : controls) delete c;
  }
  std::vector<FakeControl *> controls;
  std::vector<std::string> log;
};

TEST_F(Layout, EachOperationPlacesXThenY) {
  PanelControl *ref = make("ref", 10, 20, 30, 15);
  PanelControl *a = make("a", 0, 5, 7, 9);
  PanelControl *b = make("b", 3, 6, 11, 9);
  placeRow(ref, a, b);
  placeBelow(ref, a, 4);
  stackOn(ref, b);
  alignRight(ref, a, b);
  alignLeft(a, b);
  shiftX(b, -3);
  // placeRow puts a at ref's right edge, 10 + 30 = 40, and b at a's, 40 + 7 = 47. placeBelow gives
  // y 20 + 15 + 4 = 39. alignRight subtracts the widths from 40, giving 33 and 29, and writes each
  // y back unchanged.
  EXPECT_EQ(log,
            (std::vector<std::string>{"a.x=40", "a.y=20", "b.x=47", "b.y=20",  // placeRow
                                      "a.x=10", "a.y=39",                      // placeBelow
                                      "b.x=10", "b.y=20",                      // stackOn
                                      "a.x=33", "a.y=39", "b.x=29", "b.y=20",  // alignRight on 40
                                      "b.x=33", "b.y=20",                      // alignLeft
                                      "b.x=30", "b.y=20"}));                   // shiftX
}

TEST_F(Layout, NullReferencesAndFirstControlsDoNothingAndListsStopAtTheFirstNull) {
  PanelControl *ref = make("ref", 10, 20, 30, 15);
  PanelControl *a = make("a", 0, 0, 5, 5);
  placeRow(nullptr, a);
  placeRow(ref, nullptr, a);
  placeBelow(nullptr, a, 1);
  placeBelow(ref, nullptr, 1);
  stackOn(nullptr, a);
  stackOn(ref, nullptr, a);
  alignRight(nullptr, a);
  alignRight(ref, nullptr, a);
  alignLeft(nullptr, a);
  alignLeft(ref, nullptr, a);
  shiftX(nullptr, 5);
  EXPECT_TRUE(log.empty());
  // The second a, after the null, would log another pair if the list went on.
  placeRow(ref, a, nullptr, a);
  alignLeft(ref, a, nullptr, a);
  EXPECT_EQ(log, (std::vector<std::string>{"a.x=40", "a.y=20", "a.x=10", "a.y=20"}));
}

}  // namespace
