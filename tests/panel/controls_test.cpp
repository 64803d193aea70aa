// The settings panel as the module builds it: its controls, their layout in the
// toolkit's default geometry, the defaults, the callbacks, OK and Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "tests/support/record/panel_fixture.h"

namespace {

using hostsim::PanelOp;
using hostsim::ToolkitControl;
using hostsim::ToolkitPanel;
using testing_support::PanelTest;

// What each control is created from, in creation order. Words are the
// descriptor's numbers; a text list stands as -1 (a pointer, checked apart).
struct Created {
  // Name of the instance field that keeps the handle; ctl() finds the control by it.
  const char *field;
  const char *kind;
  const char *label;
  int32_t descKind;
  // Words beyond those listed here are not compared, so an empty list checks none.
  std::vector<intptr_t> words;
};
// The position in this list is the control's creation index. Other tests look up entries by the
// index in a recorded operation, so a new control has to be inserted where the module creates it.
const std::vector<Created> kCreated = {
    {"itemTypeLabel", "TextControl", "Item type", DESC_TEXT, {-1}},
    {"itemTypeCtl", "ChoiceControl", "", DESC_CHOICE, {-1, 0}},
    {"itemListLabel", "TextControl", "Item list", DESC_TEXT, {-1}},
    {"objectListCtl", "LWListControl", "", DESC_ITEM, {-1, HOST_OBJECT, 0, 0, 250}},
    {"boneListCtl", "LWListControl", "", DESC_ITEM, {-1, HOST_BONE, 0, 0, 250}},
    {"cameraListCtl", "LWListControl", "", DESC_ITEM, {-1, HOST_CAMERA, 0, 0, 250}},
    {"lightListCtl", "LWListControl", "", DESC_ITEM, {-1, HOST_LIGHT, 0, 0, 250}},
    {"enableCtl", "BoolControl", "Enable", DESC_BOOL, {}},
    {"putFrameLabel", "TextControl", "Put frame", DESC_TEXT, {-1}},
    {"putFrameCtl", "MiniSliderControl", "", DESC_RANGE, {200, 0, 9999}},
    {"posWorldCtl", "BoolButtonControl", "World", DESC_SIZE, {67, 0}},
    {"posAmplitudeLabel", "TextControl", "Amplitude", DESC_TEXT, {-1}},
    {"rotWorldCtl", "BoolButtonControl", "World", DESC_SIZE, {67, 0}},
    {"rotAmplitudeLabel", "TextControl", "Amplitude", DESC_TEXT, {-1}},
    {"startFrameLabel", "TextControl", "Start frame", DESC_TEXT, {-1}},
    {"startFrameCtl", "MiniSliderControl", "", DESC_RANGE, {200, 0, 9999}},
    {"xAssignCtl", "PopupControl", "X assign", DESC_CHOICE, {-1, 60}},
    {"xAmplitudeCtl", "FloatControl", "", DESC_FLOAT, {}},
    {"hAssignCtl", "PopupControl", "H assign", DESC_CHOICE, {-1, 60}},
    {"hAmplitudeCtl", "FloatControl", "", DESC_FLOAT, {}},
    {"endFrameLabel", "TextControl", "End frame", DESC_TEXT, {-1}},
    {"endFrameCtl", "MiniSliderControl", "", DESC_RANGE, {200, 0, 9999}},
    {"yAssignCtl", "PopupControl", "Y assign", DESC_CHOICE, {-1, 60}},
    {"yAmplitudeCtl", "FloatControl", "", DESC_FLOAT, {}},
    {"pAssignCtl", "PopupControl", "P assign", DESC_CHOICE, {-1, 60}},
    {"pAmplitudeCtl", "FloatControl", "", DESC_FLOAT, {}},
    {"playRateLabel", "TextControl", "Play rate", DESC_TEXT, {-1}},
    {"playRateCtl", "FloatControl", "", DESC_FLOAT, {}},
    {"zAssignCtl", "PopupControl", "Z assign", DESC_CHOICE, {-1, 60}},
    {"zAmplitudeCtl", "FloatControl", "", DESC_FLOAT, {}},
    {"bAssignCtl", "PopupControl", "B assign", DESC_CHOICE, {-1, 60}},
    {"bAmplitudeCtl", "FloatControl", "", DESC_FLOAT, {}},
    {"eventListLabel", "TextControl", "Event list", DESC_TEXT, {-1}},
    {"addEventCtl", "ButtonControl", "Add Event", DESC_SIZE, {100, 0}},
    {"delEventCtl", "ButtonControl", "Del Event", DESC_SIZE, {100, 0}},
    {"editEventCtl", "ButtonControl", "Edit Event", DESC_SIZE, {100, 0}},
    {"saveCtl", "ButtonControl", "Save", DESC_SIZE, {50, 0}},
    {"loadCtl", "ButtonControl", "Load", DESC_SIZE, {50, 0}},
    {"eventViewCtl", "AreaControl", "", DESC_SIZE, {557, 220}},
};

// Compared character by character, so the spaces around the first entry count.
const std::vector<std::string> kItemTypes = {"   Object   ", "Bone", "Camera", "Light"};
const std::vector<std::string> kAssigns = {"(none)", "X", "Y", "Z", "H", "P", "B"};

// Opens the real panel on the simulated toolkit and inspects it from inside a callback. Checks
// that go through ctl() belong in that callback, while the toolkit's operation record can still be
// read after the panel has closed.
class PanelConstruction : public PanelTest {
 protected:
  // Opens the panel and cancels, after `look` has seen it open.
  void whileOpen(const std::function<void(ToolkitPanel &)> &look) {
    // The callback's result decides how the panel ends, and 0 cancels. Cancelling counts as
    // success, hence ACTIVATE_OK.
    EXPECT_EQ(openPanel([&](ToolkitPanel &panel) {
                look(panel);
                return 0;
              }),
              ACTIVATE_OK);
  }
  // Creation index of each field, from the toolkit's records while open.
  std::map<int, std::string> fieldsByIndex() {
    std::map<int, std::string> names;
    for (const std::string &field : testing_support::instanceControlFields()) {
      // Recorded operations name a control by its index alone; this map turns the index back into
      // a field name.
      names[ctl(field).index] = field;
    }
    return names;
  }
};

TEST_F(PanelConstruction, CreatesEachControlWithItsKindLabelAndDescriptor) {
  whileOpen([&](ToolkitPanel &panel) {
    // Asserted rather than expected, because a shorter list would make the comparisons below
    // meaningless.
    ASSERT_EQ(panel.controls.size(), kCreated.size());
    for (size_t i = 0; i < kCreated.size(); ++i) {
      const Created &want = kCreated[i];
      SCOPED_TRACE(want.field);
      const ToolkitControl &c = ctl(want.field);
      EXPECT_EQ(c.index, static_cast<int>(i));
      EXPECT_EQ(c.kindName, want.kind);
      EXPECT_EQ(c.label, want.label);
      EXPECT_EQ(c.desc.kind, want.descKind);
      for (size_t w = 0; w < want.words.size(); ++w) {
        if (want.words[w] == -1) {
          EXPECT_NE(c.desc.word[w], 0) << "word " << w;
        } else {
          EXPECT_EQ(c.desc.word[w], want.words[w]) << "word " << w;
        }
      }
      if (want.descKind == DESC_TEXT) {
        EXPECT_TRUE(c.texts.empty()) << "the empty text list";
      }
      if (want.descKind == DESC_ITEM) {
        // For item lists the pointer is known, so the check goes further than being non-zero.
        EXPECT_EQ(c.desc.word[0], reinterpret_cast<intptr_t>(host->globalFunc()));
      }
    }
    EXPECT_EQ(instance->globalFunc, host->globalFunc());
    EXPECT_EQ(instance->panelServices, toolkit->services());
    EXPECT_EQ(ctl("itemTypeCtl").texts, kItemTypes);
    for (const char *popup :
         {"xAssignCtl", "yAssignCtl", "zAssignCtl", "hAssignCtl", "pAssignCtl", "bAssignCtl"}) {
      EXPECT_EQ(ctl(popup).texts, kAssigns) << popup;
    }
  });
  // The toolkit's globalFunc is set before the first control is made.
  std::vector<PanelOp> creates = toolkit->opsNamed("createControl");
  ASSERT_EQ(creates.size(), kCreated.size());
  for (const PanelOp &op : creates) {
    EXPECT_EQ(op.intValue, reinterpret_cast<intptr_t>(host->globalFunc()));
  }
}

// A script names controls by what the host sees: labels, row labels, and for
// the unlabelled ones kind and place. These are the names the examples and
// the README use; each reaches the control the module keeps in that field.
TEST_F(PanelConstruction, TheNamesAScriptGivesReachTheControlsTheModuleMeans) {
  // Float field 5 is left out because the fifth float created is the play rate, which its row
  // label already names. "Item list" leads to the object list, the one of the four lists that is
  // visible at first, and "#17" is a creation index counted from 0.
  const std::pair<const char *, const char *> names[] = {
      {"Item type", "itemTypeCtl"},
      {"Item list", "objectListCtl"},
      {"Enable", "enableCtl"},
      {"Put frame", "putFrameCtl"},
      {"Start frame", "startFrameCtl"},
      {"End frame", "endFrameCtl"},
      {"Play rate", "playRateCtl"},
      {"toggle button 1", "posWorldCtl"},
      {"toggle button 2", "rotWorldCtl"},
      {"X assign", "xAssignCtl"},
      {"H assign", "hAssignCtl"},
      {"B assign", "bAssignCtl"},
      {"float field 1", "xAmplitudeCtl"},
      {"float field 2", "hAmplitudeCtl"},
      {"float field 3", "yAmplitudeCtl"},
      {"float field 4", "pAmplitudeCtl"},
      {"float field 6", "zAmplitudeCtl"},
      {"float field 7", "bAmplitudeCtl"},
      {"item list 2", "boneListCtl"},
      {"#17", "xAmplitudeCtl"},
      {"Add Event", "addEventCtl"},
      {"Load", "loadCtl"},
      {"area 1", "eventViewCtl"},
  };
  whileOpen([&](ToolkitPanel &panel) {
    for (const auto &name : names) {
      // Compares addresses: it has to be the same control, not one that looks alike.
      EXPECT_EQ(&user(panel).find(name.first), &ctl(name.second)) << name.first;
    }
  });
}

// Worked out from the placement steps for the toolkit's default geometry: the
// first control at (15, 10); text 7 per character + 8 wide, rows 20 high; the
// choice 229, lists 250, sliders 200, popups 124, floats 80, "Enable" 66 wide.
TEST_F(PanelConstruction, PlacesEveryControlWhereTheStepsLeadForTheDefaultGeometry) {
  // "Start frame" has 11 characters and is 11 * 7 + 8 = 85 wide, so from x 15 it ends at 100,
  // where the controls of most rows begin. "Item type" is 9 * 7 + 8 = 71 wide and starts at 29 to
  // end there too. Rows are 20 high with a gap of 15, which gives y 10, 45, 80 and so on to 255.
  const std::map<std::string, std::pair<int32_t, int32_t>> places = {
      {"itemTypeLabel", {29, 10}},    {"itemTypeCtl", {100, 10}},
      {"itemListLabel", {29, 45}},    {"objectListCtl", {100, 45}},
      {"boneListCtl", {100, 45}},     {"cameraListCtl", {100, 45}},
      {"lightListCtl", {100, 45}},    {"enableCtl", {636, 45}},
      {"putFrameLabel", {29, 80}},    {"putFrameCtl", {100, 80}},
      {"posWorldCtl", {368, 80}},     {"posAmplitudeLabel", {433, 80}},
      {"rotWorldCtl", {572, 80}},     {"rotAmplitudeLabel", {637, 80}},
      {"startFrameLabel", {15, 115}}, {"startFrameCtl", {100, 115}},
      {"xAssignCtl", {305, 115}},     {"xAmplitudeCtl", {424, 115}},
      {"hAssignCtl", {509, 115}},     {"hAmplitudeCtl", {628, 115}},
      {"endFrameLabel", {29, 150}},   {"endFrameCtl", {100, 150}},
      {"yAssignCtl", {305, 150}},     {"yAmplitudeCtl", {424, 150}},
      {"pAssignCtl", {509, 150}},     {"pAmplitudeCtl", {628, 150}},
      {"playRateLabel", {29, 185}},   {"playRateCtl", {93, 185}},
      {"zAssignCtl", {305, 185}},     {"zAmplitudeCtl", {424, 185}},
      {"bAssignCtl", {509, 185}},     {"bAmplitudeCtl", {628, 185}},
      {"eventListLabel", {22, 220}},  {"addEventCtl", {100, 220}},
      {"delEventCtl", {200, 220}},    {"editEventCtl", {300, 220}},
      {"saveCtl", {583, 220}},        {"loadCtl", {658, 220}},
      {"eventViewCtl", {10, 255}},
  };
  whileOpen([&](ToolkitPanel &) {
    // Equal sizes make sure that no control is missing from the table.
    ASSERT_EQ(places.size(), testing_support::instanceControlFields().size());
    for (const auto &place : places) {
      const ToolkitControl &c = ctl(place.first);
      EXPECT_EQ(std::make_pair(c.x, c.y), place.second) << place.first;
    }
  });
}

// Checks the same layout as relations between edges, so a failure here tells which alignment broke
// and not merely which number changed.
TEST_F(PanelConstruction, RowsStandInTheirRelations) {
  whileOpen([&](ToolkitPanel &) {
    auto right = [&](const char *f) { return ctl(f).x + ctl(f).w; };
    auto bottom = [&](const char *f) { return ctl(f).y + ctl(f).h; };
    const char *labels[] = {"itemTypeLabel", "itemListLabel", "putFrameLabel", "startFrameLabel",
                            "endFrameLabel", "playRateLabel", "eventListLabel"};
    for (size_t row = 0; row < 7; ++row) {
      SCOPED_TRACE(labels[row]);
      EXPECT_EQ(right(labels[row]), right("startFrameLabel")) << "right-aligned labels";
      if (row > 0) {
        // For the second row: 10 + 20 + 15 = 45.
        EXPECT_EQ(ctl(labels[row]).y, bottom(labels[row - 1]) + 15);
      }
    }
    // The four lists lie on top of one another, since one is shown at a time.
    for (const char *list : {"boneListCtl", "cameraListCtl", "lightListCtl"}) {
      EXPECT_EQ(ctl(list).x, ctl("objectListCtl").x) << list;
      EXPECT_EQ(ctl(list).y, ctl("objectListCtl").y) << list;
    }
    for (const char *first : {"itemTypeCtl", "objectListCtl", "putFrameCtl", "endFrameCtl"}) {
      EXPECT_EQ(ctl(first).x, ctl("startFrameCtl").x) << first;
    }
    // The play rate is a float field, not a slider, and stands 7 further left, at 93.
    EXPECT_EQ(ctl("playRateCtl").x, ctl("startFrameCtl").x - 7);
    // The slider ends at 100 + 200 = 300, so the X popup starts at 305.
    EXPECT_EQ(ctl("xAssignCtl").x, right("startFrameCtl") + 5);
    for (const char *column : {"yAssignCtl", "zAssignCtl"})
      EXPECT_EQ(right(column), right("xAssignCtl"));
    for (const char *column : {"pAssignCtl", "bAssignCtl"})
      EXPECT_EQ(right(column), right("hAssignCtl"));
    // The popup ends at 305 + 124 = 429 and the button at 368 + 67 = 435.
    EXPECT_EQ(right("posWorldCtl"), right("xAssignCtl") + 6);
    EXPECT_EQ(right("rotWorldCtl"), right("hAssignCtl") + 6);
    EXPECT_EQ(right("posAmplitudeLabel"), right("xAmplitudeCtl"));
    EXPECT_EQ(right("rotAmplitudeLabel"), right("hAmplitudeCtl"));
    // The amplitude field ends at 628 + 80 = 708, so Enable, 66 wide, ends at 702 and starts at
    // 636.
    EXPECT_EQ(right("enableCtl"), right("hAmplitudeCtl") - 6);
    EXPECT_EQ(right("saveCtl"), right("hAssignCtl")) << "Save under the H popups";
    EXPECT_EQ(right("loadCtl"), right("hAmplitudeCtl")) << "Load under the H amplitudes";
    EXPECT_EQ(ctl("saveCtl").y, ctl("addEventCtl").y);
    EXPECT_EQ(ctl("eventViewCtl").x, ctl("eventListLabel").x - 12);
    EXPECT_EQ(ctl("eventViewCtl").y, bottom("eventListLabel") + 15);
  });
}

// Reads the placements back from the tag writes: a move is a TAG_X write followed directly by a
// TAG_Y write on the same control. A control moved twice appears twice in the list.
TEST_F(PanelConstruction, EveryPlacementSetsXThenY) {
  std::vector<std::string> placed;
  whileOpen([&](ToolkitPanel &) {
    std::map<int, std::string> field = fieldsByIndex();
    const std::vector<PanelOp> &ops = toolkit->ops;
    for (size_t i = 0; i < ops.size(); ++i) {
      if (ops[i].op != "setTag" || (ops[i].tag != TAG_X && ops[i].tag != TAG_Y)) continue;
      // A failed assertion leaves the lambda, not the test, so the comparison of the steps at the
      // end then fails as well.
      ASSERT_EQ(ops[i].tag, TAG_X) << "a Y without its X at op " << i;
      ASSERT_LT(i + 1, ops.size());
      ASSERT_EQ(ops[i + 1].op, "setTag");
      ASSERT_EQ(ops[i + 1].tag, TAG_Y) << "an X without its Y at op " << i;
      ASSERT_EQ(ops[i + 1].control, ops[i].control);
      placed.push_back(field[ops[i].control]);
      // Steps over the Y write that was just paired with this X.
      ++i;
    }
  });
  // One line per placement step, 1 to 23.
  // clang-format off
  const std::vector<std::string> steps = {
      "itemTypeCtl",
      "itemListLabel",
      "objectListCtl",
      "enableCtl",
      "putFrameLabel",
      "putFrameCtl", "posWorldCtl", "posAmplitudeLabel", "rotWorldCtl", "rotAmplitudeLabel",
      "startFrameLabel",
      "startFrameCtl", "xAssignCtl", "xAmplitudeCtl", "hAssignCtl", "hAmplitudeCtl",
      "endFrameLabel",
      "endFrameCtl", "yAssignCtl", "yAmplitudeCtl", "pAssignCtl", "pAmplitudeCtl",
      "playRateLabel",
      "playRateCtl", "zAssignCtl", "zAmplitudeCtl", "bAssignCtl", "bAmplitudeCtl",
      "eventListLabel", "eventListLabel",
      "addEventCtl", "delEventCtl", "editEventCtl", "saveCtl", "loadCtl",
      "itemTypeLabel", "itemListLabel", "putFrameLabel", "endFrameLabel", "playRateLabel",
      "itemTypeCtl", "objectListCtl", "putFrameCtl", "endFrameCtl", "playRateCtl", "playRateCtl",
      "boneListCtl", "cameraListCtl", "lightListCtl",
      "xAssignCtl", "yAssignCtl", "zAssignCtl", "posWorldCtl", "posWorldCtl",
      "yAmplitudeCtl", "zAmplitudeCtl", "posAmplitudeLabel",
      "hAssignCtl", "pAssignCtl", "bAssignCtl", "rotWorldCtl", "rotWorldCtl",
      "pAmplitudeCtl", "bAmplitudeCtl", "rotAmplitudeLabel", "enableCtl", "enableCtl",
      "saveCtl", "loadCtl",
      "eventViewCtl", "eventViewCtl",
  };
  // clang-format on
  EXPECT_EQ(placed, steps);
}

// The module reads the size the toolkit reports and writes back a corrected one: 728 - 10 = 718
// wide and 489 + 5 = 494 high.
TEST_F(PanelConstruction, ThePanelEndsTenNarrowerAndFiveTallerThanReported) {
  whileOpen([&](ToolkitPanel &panel) {
    EXPECT_EQ(panel.width(), 718);
    EXPECT_EQ(panel.height(), 494);
  });
  std::vector<std::string> sizing;
  size_t lastPlacement = 0, firstSizing = 0;
  for (size_t i = 0; i < toolkit->ops.size(); ++i) {
    const PanelOp &op = toolkit->ops[i];
    if (op.op == "setTag" && (op.tag == TAG_X || op.tag == TAG_Y)) lastPlacement = i;
    if (op.op == "getPanelTag" || op.op == "setPanelTag") {
      // Index 0 can stand for "none seen yet" because the panel has to be created before its size
      // can be read.
      if (!firstSizing) firstSizing = i;
      sizing.push_back(op.op + " " + std::to_string(op.tag) + " " + std::to_string(op.intValue));
    }
  }
  // Reported: 20 past the rightmost edge (708), 10 past the lowest (479).
  EXPECT_EQ(sizing, (std::vector<std::string>{"getPanelTag 2 728", "getPanelTag 3 489",
                                              "setPanelTag 2 718", "setPanelTag 3 494"}));
  // The reported size follows from where the controls are, so it must not be read before the last
  // one is placed.
  EXPECT_LT(lastPlacement, firstSizing);
}

// Enable is the one value taken from the instance. The stored events and the selection must not
// show up in the controls, which start from fixed defaults.
TEST_F(PanelConstruction, OpensWithTheDefaultsWhateverTheInstanceHolds) {
  for (int32_t enable : {0, 1}) {
    SCOPED_TRACE(enable);
    storeEvents({event(10, arm, ITEM_TYPE_BONE), event(20, camera, ITEM_TYPE_CAMERA)});
    // Gives the selected event a World flag, a channel and an amplitude that differ from the
    // defaults, so a panel that loaded it would be noticed.
    instance->events[1].assign[0] = ASSIGN_Y | ASSIGN_WORLD;
    instance->events[1].amplitude[4] = 3.0;
    instance->selectedEvent = 1;
    instance->enable = enable;
    whileOpen([&](ToolkitPanel &) {
      EXPECT_EQ(ctl("enableCtl").intValue, enable);
      const std::map<std::string, intptr_t> ints = {
          {"putFrameCtl", 0}, {"startFrameCtl", 0}, {"endFrameCtl", 9999}, {"posWorldCtl", 0},
          {"rotWorldCtl", 0}, {"xAssignCtl", 0},    {"yAssignCtl", 0},     {"zAssignCtl", 0},
          {"hAssignCtl", 0},  {"pAssignCtl", 0},    {"bAssignCtl", 0},     {"itemTypeCtl", 0},
      };
      for (const auto &value : ints)
        EXPECT_EQ(ctl(value.first).intValue, value.second) << value.first;
      for (const char *f : {"playRateCtl", "xAmplitudeCtl", "yAmplitudeCtl", "zAmplitudeCtl",
                            "hAmplitudeCtl", "pAmplitudeCtl", "bAmplitudeCtl"}) {
        EXPECT_EQ(ctl(f).floatValue, 1.0) << f;
      }
      // Item type opens at 0, its first entry "Object", and the object list is the one that goes
      // with it.
      EXPECT_FALSE(ctl("objectListCtl").erased);
      for (const char *hidden : {"boneListCtl", "cameraListCtl", "lightListCtl"}) {
        EXPECT_TRUE(ctl(hidden).erased) << hidden;
      }
    });
  }
  // Integers go through VAL_INT, doubles through VAL_FLOAT.
  for (const PanelOp &op : toolkit->opsNamed("setTag")) {
    if (op.tag != TAG_VALUE) continue;
    // The control's index leads to its kind in kCreated, which decides the value type to expect.
    bool isFloat = std::string(kCreated[static_cast<size_t>(op.control)].kind) == KIND_FLOAT;
    EXPECT_EQ(op.valueType, isFloat ? VAL_FLOAT : VAL_INT) << "control " << op.control;
  }
}

// The area gets its draw function, then the data, then the event function; the six other controls
// get their data before their event function.
TEST_F(PanelConstruction, BindsTheCallbacksInOrderWithTheInstance) {
  std::vector<std::string> bound;
  whileOpen([&](ToolkitPanel &) {
    std::map<int, std::string> field = fieldsByIndex();
    for (const PanelOp &op : toolkit->opsNamed("setTag")) {
      if (op.tag != TAG_DRAW_FN && op.tag != TAG_USER_DATA && op.tag != TAG_EVENT_FN) continue;
      const char *what = op.tag == TAG_DRAW_FN ? "draw" : op.tag == TAG_EVENT_FN ? "event" : "data";
      bound.push_back(field[op.control] + " " + what);
      EXPECT_NE(op.intValue, 0);
      if (op.tag == TAG_USER_DATA) {
        // The callbacks receive the instance as their data, so a different pointer here would have
        // them work on the wrong object.
        EXPECT_EQ(op.intValue, reinterpret_cast<intptr_t>(instance));
      }
    }
    std::set<PanelCallback *> distinct;
    for (const char *f : {"eventViewCtl", "itemTypeCtl", "addEventCtl", "delEventCtl",
                          "editEventCtl", "saveCtl", "loadCtl"}) {
      distinct.insert(ctl(f).eventFn);
    }
    // Seven controls and seven different functions: none of them shares a handler with another.
    EXPECT_EQ(distinct.size(), 7u);
  });
  EXPECT_EQ(bound,
            (std::vector<std::string>{
                "eventViewCtl draw", "eventViewCtl data", "eventViewCtl event", "itemTypeCtl data",
                "itemTypeCtl event", "addEventCtl data", "addEventCtl event", "delEventCtl data",
                "delEventCtl event", "editEventCtl data", "editEventCtl event", "saveCtl data",
                "saveCtl event", "loadCtl data", "loadCtl event"}));
}

// Add Event takes the put frame from the control at the moment of the press, and after OK both the
// new event and the changed Enable are in the instance.
TEST_F(PanelConstruction, OkKeepsTheEditsAndTakesEnable) {
  EXPECT_EQ(playScript("set Put frame = 12\npress Add Event\nset Enable = off\nok\n"), ACTIVATE_OK);
  EXPECT_EQ(instance->enable, 0);
  // Asserted because the next line reads the first event.
  ASSERT_EQ(instance->eventCount, 1);
  EXPECT_EQ(instance->events[0].putFrame, 12);
}

// The two new events, the changed selection and the switch must all be undone, along with anything
// the panel wrote into its own fields. Comparing bytes catches leftovers in places that no field
// check would think of.
TEST_F(PanelConstruction, CancelAfterTwoAddsLeavesTheInstanceByteForByte) {
  storeEvents({event(40, box)});
  instance->selectedEvent = 0;
  std::strcpy(instance->fileDir, "C:\\scenes");
  std::strcpy(instance->filePath, "C:\\scenes\\walk.evl");
  MotionInstance before;
  std::memcpy(&before, instance, sizeof before);
  EXPECT_EQ(playScript("set Put frame = 5\npress Add Event\n"
                       "set Put frame = 6\npress Add Event\n"
                       "click row 2\nset Enable = off\ncancel\n"),
            ACTIVATE_OK);
  EXPECT_EQ(0, std::memcmp(&before, instance, sizeof before));
}

// Rows count from 0, so row 1 is the second event, the one for ball.
TEST_F(PanelConstruction, ASelectionSurvivesOkAndReopening) {
  storeEvents({event(10, box), event(20, ball), event(30, camera, ITEM_TYPE_CAMERA)});
  EXPECT_EQ(playScript("click row 1\nok\n"), ACTIVATE_OK);
  EXPECT_EQ(instance->selectedEvent, 1);
  // Kept for comparison only; its panel is closed by now, so it must not be used as a control any
  // more.
  PanelControl *firstEnable = instance->enableCtl;

  // The record already holds the first opening, and the mark limits the search to what the second
  // one draws.
  size_t mark = toolkit->ops.size();
  EXPECT_EQ(openPanel([&](ToolkitPanel &) {
              EXPECT_NE(instance->enableCtl, firstEnable) << "the new panel's handles";
              EXPECT_EQ(instance->selectedEvent, 1);
              return 0;
            }),
            ACTIVATE_OK);
  // The opening draw paints row 1 (area at y 257) as the selected one.
  std::vector<std::string> drawn = drawingSince(mark);
  // The row starts at 297, which is 40 below the area's top at 257, so two strips of 20 lie above
  // it.
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "fill 4107 14 297 555 20"), drawn.end());
}

// After OK the instance still holds the handles of the closed panel. They are not null, so a null
// check cannot tell that they are out of date.
TEST_F(PanelConstruction, AHandleUsedAfterItsPanelClosedIsCaught) {
  EXPECT_EQ(playScript("ok\n"), ACTIVATE_OK);
  // Has to exist before the forbidden call, so that the report is gathered here for the comparison
  // below.
  testing_support::GatheredViolations violations;
  PanelValue value{VAL_INT, 0, 0.0};
  // Goes through the handle's own function pointer, the way the module does it, and is expected to
  // leave exactly one report.
  instance->enableCtl->getControlTag(instance->enableCtl, TAG_VALUE, &value);
  EXPECT_EQ(violations.texts, std::vector<std::string>{"switch \"Enable\": getControlTag after "
                                                       "its panel was destroyed"});
}

}  // namespace
