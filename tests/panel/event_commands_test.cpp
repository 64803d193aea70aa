// The panel's commands, played as a user would: the item type choice, Add, Del, Edit.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "hostsim/link/state_lines.h"
#include "tests/support/record/panel_fixture.h"

namespace {

using hostsim::PanelOp;
using hostsim::ToolkitPanel;
using testing_support::PanelTest;

// Plays the panel through its labelled controls, then checks the instance's event array, the
// host's messages and the toolkit's log of operations. Events are either added through the panel
// or seeded with storeEvents, with selectedEvent set directly where a test needs a certain row.
// play turns short text actions into control changes, presses, picks and row clicks while the
// panel is open, and its check callback sees the controls before it closes. For redraws, a test
// notes toolkit->ops.size() as a mark before acting and hands it to drawsSince, so earlier draws
// don't count.
class EventCommands : public PanelTest {
 protected:
  // Reads the first eventCount slots in array order, so comparing the result checks the sorting as
  // well as the contents.
  std::vector<int32_t> putFrames() const {
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < instance->eventCount; ++i)
      frames.push_back(instance->events[i].putFrame);
    return frames;
  }
  // The draw calls (field and mode) the toolkit saw from `mark` on.
  std::vector<std::string> drawsSince(size_t mark) {
    // The log names a control by its index, so this maps indexes back to the instance's field
    // names. It is rebuilt on each call because the controls are looked up through the current
    // instance.
    std::map<int, std::string> fields;
    for (const std::string &field : testing_support::instanceControlFields()) {
      if (hostsim::ToolkitControl *c =
              toolkit->control(testing_support::instanceControl(instance, field))) {
        fields[c->index] = field;
      }
    }
    // Log order and repeats are kept, so a comparison also fails on a draw that is doubled or out
    // of order. A control outside the map gets an empty name, such as " 3", and still shows up as
    // an unexpected entry.
    std::vector<std::string> draws;
    for (size_t i = mark; i < toolkit->ops.size(); ++i) {
      const PanelOp &op = toolkit->ops[i];
      if (op.op == "drawControl")
        draws.push_back(fields[op.control] + " " + std::to_string(op.tag));
    }
    return draws;
  }
  // Plays `actions` with the panel open; `check` then looks before it closes with OK.
  void play(const std::vector<std::string> &actions,
            const std::function<void(ToolkitPanel &)> &check = nullptr) {
    openPanel([&](ToolkitPanel &panel) {
      for (const std::string &action : actions) {
        SCOPED_TRACE(action);
        // Only the first space splits, so labels may contain spaces: "press Add Event" gives
        // "press" and "Add Event". Without a space the whole action is the verb and the rest is
        // empty.
        size_t space = action.find(' ');
        std::string verb = action.substr(0, space);
        std::string rest = space == std::string::npos ? "" : action.substr(space + 1);
        if (verb == "set") {
          // "set Put frame = 30" splits into "Put frame " and " 30"; the spaces around the sign
          // are passed on to set.
          size_t equals = rest.find('=');
          set(panel, rest.substr(0, equals), rest.substr(equals + 1));
        } else if (verb == "press") {
          press(panel, rest);
        } else if (verb == "pick") {
          user(panel).pickItem(rest);
        } else if (verb == "row") {
          // Row 0 is clicked at 25 and row 1 at 45: rows are 20 apart, one row's height is left
          // above row 0, and the click lands 5 inside the row.
          user(panel).clickArea(0, 20 * (std::stoi(rest) + 1) + 5);
        } else {
          // A mistyped verb must fail the test instead of passing as a step that did nothing. The
          // failure isn't fatal, so the later actions still run.
          ADD_FAILURE() << "no such action";
        }
      }
      if (check) check(panel);
      return 1;
    });
  }
};

TEST_F(EventCommands, AddBuildsTheEventFromTheControls) {
  play({"set Item type = Bone", "pick Arm", "set Put frame = 30", "set Start frame = 70",
        "set End frame = 12", "set Play rate = 0.25", "set float field 1 = 2",  // X amplitude
        "set float field 2 = -1.5", "set B assign = P", "press Add Event"});    // H amplitude
  ASSERT_EQ(instance->eventCount, 1);
  const MotionEvent &e = instance->events[0];
  EXPECT_EQ(e.itemType, ITEM_TYPE_BONE);
  EXPECT_EQ(e.itemId, arm);
  EXPECT_EQ(e.resolved, 1);
  EXPECT_EQ(e.putFrame, 30);
  EXPECT_EQ(e.startFrame, 70) << "a start after the end is taken as it stands";
  EXPECT_EQ(e.endFrame, 12);
  // 0.25, 2 and -1.5 are exact in binary, so plain equality is enough here and for the amplitudes.
  EXPECT_EQ(e.playRate, 0.25);
  // The array runs X, Y, Z, H, P, B, so setting B fills the last slot and the channels left alone
  // hold 0.
  EXPECT_EQ(std::vector<ChannelAssign>(e.assign, e.assign + 6),
            (std::vector<ChannelAssign>{0, 0, 0, 0, 0, ASSIGN_P}));
  // X is slot 0 and H is slot 3; the four amplitudes that were not set stay at 1.
  EXPECT_EQ(std::vector<double>(e.amplitude, e.amplitude + 6),
            (std::vector<double>{2, 1, 1, -1.5, 1, 1}));
}

TEST_F(EventCommands, AddedEventsAreKeptInPutFrameOrderAndRedrawTheView) {
  size_t mark = 0;
  play({"set Put frame = 30", "press Add Event", "set Put frame = 10", "press Add Event",
        "set Put frame = 20"},
       [&](ToolkitPanel &panel) {
         // Taken after the first two adds, so only the third one's redraw is compared.
         mark = toolkit->ops.size();
         std::string error;
         press(panel, "Add Event");
         EXPECT_EQ(drawsSince(mark), (std::vector<std::string>{"eventViewCtl 3"}));
       });
  // The adds came as 30, 10, 20, so one had to move to the front and one into the middle.
  EXPECT_EQ(putFrames(), (std::vector<int32_t>{10, 20, 30}));
}

TEST_F(EventCommands, WorldSwitchesSetTheWorldBitOfTheirGroup) {
  play({"set toggle button 1 = on", "set X assign = Y", "set Y assign = (none)", "set Z assign = B",
        "set H assign = X", "press Add Event"});
  const MotionEvent &e = instance->events[0];
  // The World bit is 8 and is added to each word of the first group, even one with no source: Y
  // gives 2 + 8 = 10, none gives 8, B gives 6 + 8 = 14. H belongs to the other group, whose switch
  // is off, so it stays plain ASSIGN_X.
  EXPECT_EQ(std::vector<ChannelAssign>(e.assign, e.assign + 6),
            (std::vector<ChannelAssign>{10, 8, 14, ASSIGN_X, 0, 0}));
}

TEST_F(EventCommands, ATenthEventIsTheLast) {
  std::vector<MotionEvent> events;
  // Put frames 100, 101 and so on are all different and fill the list to MAX_EVENTS.
  for (int i = 0; i < MAX_EVENTS; ++i) events.push_back(event(100 + i, box));
  storeEvents(events);
  MotionInstance before;
  std::memcpy(&before, instance, sizeof before);
  // No stored event has put frame 5000, so only the full list can stop this add, not the check for
  // a taken frame.
  play({"set Put frame = 5000"}, [&](ToolkitPanel &panel) {
    size_t mark = toolkit->ops.size();
    std::string error;
    press(panel, "Add Event");
    EXPECT_TRUE(drawsSince(mark).empty());
  });
  EXPECT_EQ(0, std::memcmp(before.events, instance->events, sizeof before.events));
  EXPECT_EQ(instance->eventCount, MAX_EVENTS);
  // A full list is refused silently, unlike a taken put frame, which brings up a message.
  EXPECT_TRUE(host->messages.empty());
}

TEST_F(EventCommands, ATakenPutFrameIsRefusedWithTheMessage) {
  storeEvents({event(10, box), event(20, ball)});
  instance->selectedEvent = 1;
  MotionInstance before;
  std::memcpy(&before, instance, sizeof before);
  play({"set Put frame = 20", "press Add Event"});
  ASSERT_EQ(host->messages.size(), 1u);
  // The host gets it as an ordinary message, not flagged as an error.
  EXPECT_FALSE(host->messages[0].error);
  EXPECT_EQ(host->messages[0].first, "can't add event same put frame.");
  EXPECT_EQ(host->messages[0].second, "");
  EXPECT_EQ(instance->eventCount, 2);
  EXPECT_EQ(instance->selectedEvent, 1);
  // The bytes of the whole array are compared, so a new event written past eventCount would be
  // noticed too.
  EXPECT_EQ(0, std::memcmp(before.events, instance->events, sizeof before.events));
}

TEST_F(EventCommands, TheSelectionKeepsItsIndexWhenAnAddSortsBeforeIt) {
  storeEvents({event(10, box), event(20, ball), event(30, camera, ITEM_TYPE_CAMERA)});
  instance->selectedEvent = 1;
  play({"set Put frame = 5", "press Add Event"});
  EXPECT_EQ(putFrames(), (std::vector<int32_t>{5, 10, 20, 30}));
  // The selection is an index and does not follow its event: it was on put frame 20, and after 5
  // sorts in front, index 1 holds put frame 10.
  EXPECT_EQ(instance->selectedEvent, 1);
  EXPECT_EQ(instance->events[1].itemId, box) << "now the event that was in row 0";
}

TEST_F(EventCommands, DelRemovesExactlyTheSelectedEvent) {
  const struct {
    std::vector<int32_t> putFrames;
    int32_t selected;
    std::vector<int32_t> left;  // the startFrame tags of the events left, in order
  } cases[] = {
      {{10}, 0, {}},
      {{10, 20, 30}, 1, {0, 2}},
      {{10, 20, 30}, 0, {1, 2}},
      {{10, 20, 30}, 2, {0, 1}},
      // Beside put frames of 32767 and more, which the sort cannot carry it past.
      {{10, 20, 32767}, 1, {0, 2}},
      {{10, 20, 40000}, 0, {1, 2}},
      {{32767, 32767}, 0, {1}},
      {{5, 32767, 70000}, 2, {0, 1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.putFrames) + " selected " + std::to_string(c.selected));
    std::vector<MotionEvent> events;
    for (size_t i = 0; i < c.putFrames.size(); ++i) {
      events.push_back(event(c.putFrames[i], box));
      // The original position travels in startFrame, so the survivor can be told apart even when
      // put frames are equal, as in {32767, 32767}.
      events.back().startFrame = static_cast<int32_t>(i);
    }
    storeEvents(events);
    instance->selectedEvent = c.selected;
    play({}, [&](ToolkitPanel &panel) {
      size_t mark = toolkit->ops.size();
      std::string error;
      press(panel, "Del Event");
      // Del draws the view once with mode 1, where Add uses mode 3.
      EXPECT_EQ(drawsSince(mark), (std::vector<std::string>{"eventViewCtl 1"}));
    });
    std::vector<int32_t> left;
    for (int32_t i = 0; i < instance->eventCount; ++i)
      left.push_back(instance->events[i].startFrame);
    EXPECT_EQ(left, c.left);
    // Deleting clears the selection, so it does not pass to the event that moves into the freed
    // row.
    EXPECT_EQ(instance->selectedEvent, -1);
  }
}

TEST_F(EventCommands, DelAndEditWithoutASelectionDoNothing) {
  // -1, and a selection a scene load left past a shorter list.
  for (int32_t selected : {-1, 2, 5}) {
    SCOPED_TRACE(selected);
    storeEvents({event(10, box), event(20, ball)});
    // With two events stored, 2 is the first index past the end and 5 lies further out; both must
    // act like -1.
    instance->selectedEvent = selected;
    MotionInstance before;
    std::memcpy(&before, instance, sizeof before);
    play({}, [&](ToolkitPanel &panel) {
      size_t mark = toolkit->ops.size();
      std::string error;
      press(panel, "Del Event");
      press(panel, "Edit Event");
      size_t touched = 0;
      for (size_t i = mark; i < toolkit->ops.size(); ++i) {
        // eventCallback entries are allowed; any other logged operation counts as touching a
        // control.
        if (toolkit->ops[i].op != "eventCallback") ++touched;
      }
      EXPECT_EQ(touched, 0u) << "no control read, set or drawn";
    });
    // The comparison runs from fileDir to the end of the struct, so members laid out before
    // fileDir may change. Moving a member across that point changes what this test covers.
    size_t panelFields = offsetof(MotionInstance, fileDir);
    EXPECT_EQ(0, std::memcmp(reinterpret_cast<const char *>(&before) + panelFields,
                             reinterpret_cast<const char *>(instance) + panelFields,
                             sizeof before - panelFields));
  }
}

TEST_F(EventCommands, EditLoadsTheSelectedEventIntoTheControls) {
  MotionEvent e = event(42, camera, ITEM_TYPE_CAMERA);
  e.startFrame = 3;
  e.endFrame = 33;
  e.playRate = 1.5;
  e.assign[0] = ASSIGN_Z;                 // no World on the group's first word ...
  e.assign[1] = ASSIGN_X | ASSIGN_WORLD;  // ... so this one's does not show
  e.assign[2] = ASSIGN_WORLD;
  e.assign[3] = ASSIGN_B | ASSIGN_WORLD;
  e.assign[4] = ASSIGN_H;
  e.assign[5] = ASSIGN_P | ASSIGN_WORLD;
  const double amplitudes[6] = {0.5, 2, 3, 4, 5, -6};
  std::memcpy(e.amplitude, amplitudes, sizeof amplitudes);
  // The event to load sits in slot 1 behind a different one, so reading slot 0 by mistake would
  // show in nearly every control.
  storeEvents({event(1, box), e});
  instance->selectedEvent = 1;
  play({}, [&](ToolkitPanel &panel) {
    size_t mark = toolkit->ops.size();
    std::string error;
    press(panel, "Edit Event");
    // The assign controls get the words without their World bit, and each World switch follows the
    // first word of its group. assign[0] lacks the bit, so posWorldCtl is 0 although assign[1] and
    // assign[2] have it; assign[3] has it, so rotWorldCtl is 1 although assign[4] does not.
    const std::map<std::string, intptr_t> ints = {
        {"putFrameCtl", 42},       {"itemTypeCtl", ITEM_TYPE_CAMERA},
        {"cameraListCtl", camera}, {"startFrameCtl", 3},
        {"endFrameCtl", 33},       {"posWorldCtl", 0},
        {"xAssignCtl", ASSIGN_Z},  {"yAssignCtl", ASSIGN_X},
        {"zAssignCtl", 0},         {"rotWorldCtl", 1},
        {"hAssignCtl", ASSIGN_B},  {"pAssignCtl", ASSIGN_H},
        {"bAssignCtl", ASSIGN_P},
    };
    for (const auto &value : ints)
      EXPECT_EQ(ctl(value.first).intValue, value.second) << value.first;
    EXPECT_EQ(ctl("playRateCtl").floatValue, 1.5);
    const char *amplitudeFields[] = {"xAmplitudeCtl", "yAmplitudeCtl", "zAmplitudeCtl",
                                     "hAmplitudeCtl", "pAmplitudeCtl", "bAmplitudeCtl"};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(ctl(amplitudeFields[k]).floatValue, amplitudes[k]);
    EXPECT_EQ(ctl("enableCtl").intValue, 1) << "untouched";
    // The order is part of the check: the type choice first, then the three other lists erased (0)
    // before the camera list is shown (1), then the remaining controls.
    EXPECT_EQ(drawsSince(mark),
              (std::vector<std::string>{
                  "itemTypeCtl 3",   "objectListCtl 0", "boneListCtl 0",   "lightListCtl 0",
                  "cameraListCtl 1", "putFrameCtl 3",   "startFrameCtl 3", "endFrameCtl 3",
                  "playRateCtl 3",   "posWorldCtl 3",   "xAssignCtl 3",    "yAssignCtl 3",
                  "zAssignCtl 3",    "xAmplitudeCtl 3", "yAmplitudeCtl 3", "zAmplitudeCtl 3",
                  "rotWorldCtl 3",   "hAssignCtl 3",    "pAssignCtl 3",    "bAssignCtl 3",
                  "hAmplitudeCtl 3", "pAmplitudeCtl 3", "bAmplitudeCtl 3"}));
  });
  // Edit only copies the event out to the controls; the event itself stays in the list and stays
  // selected.
  EXPECT_EQ(instance->eventCount, 2);
  EXPECT_EQ(instance->selectedEvent, 1);
  EXPECT_EQ(instance->events[1].putFrame, 42);
}

TEST_F(EventCommands, EditThenAddWithThePutFrameUnchangedIsRefused) {
  storeEvents({event(10, box), event(20, ball)});
  // The click selects the event at put frame 20. Edit copies that 20 into the control while the
  // event remains stored, so Add collides with it.
  play({"row 1", "press Edit Event", "press Add Event"});
  ASSERT_EQ(host->messages.size(), 1u);
  EXPECT_EQ(host->messages[0].first, "can't add event same put frame.");
  EXPECT_EQ(instance->eventCount, 2);
}

TEST_F(EventCommands, EditOfAnItemTypeOutsideTheFourSetsNoListAndLeavesThemShownAsTheyWere) {
  for (int32_t itemType : {4, -1}) {
    SCOPED_TRACE(itemType);
    storeEvents({event(10, light, itemType)});
    instance->selectedEvent = 0;
    // Picking Ball first gives the object list a known value, so a list left alone can be told
    // from one that was reset.
    play({"pick Ball"}, [&](ToolkitPanel &panel) {
      size_t mark = toolkit->ops.size();
      std::string error;
      press(panel, "Edit Event");
      EXPECT_EQ(ctl("itemTypeCtl").intValue, itemType) << "the choice takes it unchanged";
      EXPECT_EQ(ctl("objectListCtl").intValue, static_cast<intptr_t>(ball));
      for (const char *list : {"boneListCtl", "cameraListCtl", "lightListCtl"}) {
        EXPECT_EQ(ctl(list).intValue, 0) << list;
        EXPECT_TRUE(ctl(list).erased) << list;
      }
      EXPECT_FALSE(ctl("objectListCtl").erased);
      std::vector<std::string> draws = drawsSince(mark);
      // A failed ASSERT leaves only this lambda, not the test, so the checks after play still run.
      ASSERT_FALSE(draws.empty());
      EXPECT_EQ(draws[0], "itemTypeCtl 3");
      EXPECT_EQ(draws[1], "putFrameCtl 3") << "no list erased or drawn";
      // Add then finds no list for the type and takes no source.
      set(panel, "Put frame", "11");
      // The put frame was moved to 11 because Edit loaded 10, which the stored event still holds
      // and Add would refuse.
      press(panel, "Add Event");
    });
    ASSERT_EQ(instance->eventCount, 2);
    EXPECT_EQ(instance->events[1].itemType, itemType);
    // The object list still holds Ball, but it must not be used for a type that has no list.
    EXPECT_EQ(instance->events[1].itemId, 0u);
  }
}

TEST_F(EventCommands, TheItemTypeChoiceShowsItsListAndNothingElse) {
  const struct {
    const char *choice;
    std::vector<std::string> draws;
  } cases[] = {
      {"Bone", {"objectListCtl 0", "cameraListCtl 0", "lightListCtl 0", "boneListCtl 1"}},
      {"Camera", {"objectListCtl 0", "boneListCtl 0", "lightListCtl 0", "cameraListCtl 1"}},
      {"Light", {"objectListCtl 0", "boneListCtl 0", "cameraListCtl 0", "lightListCtl 1"}},
      {"Object", {"boneListCtl 0", "cameraListCtl 0", "lightListCtl 0", "objectListCtl 1"}},
  };
  storeEvents({event(10, box), event(20, ball)});
  // A selected event is in place so that a type choice writing through to it would show in the
  // comparison at the end.
  instance->selectedEvent = 0;
  MotionInstance before;
  std::memcpy(&before, instance, sizeof before);
  play({}, [&](ToolkitPanel &panel) {
    // The choices run in one open panel, each starting from the list the one before it left
    // showing; Object comes last and so is reached from Light.
    for (const auto &c : cases) {
      SCOPED_TRACE(c.choice);
      size_t mark = toolkit->ops.size();
      std::string error;
      set(panel, "Item type", c.choice);
      // The exact match also shows that neither the choice itself nor the event view is redrawn.
      EXPECT_EQ(drawsSince(mark), c.draws);
      EXPECT_EQ(instance->selectedEvent, 0);
      EXPECT_EQ(instance->eventCount, 2);
    }
  });
  EXPECT_EQ(0, std::memcmp(before.events, instance->events, sizeof before.events));
}

TEST_F(EventCommands, AddNamesItsOwnSourceNotTheOneADeletedEventLeftInTheSlot) {
  scene.add(hostsim::ItemKind::Object, "Src");
  const std::string longName(200, 'n');
  scene.add(hostsim::ItemKind::Object, longName);
  const struct {
    const char *what;
    std::string pick;  // the item picked before Add, if any
    std::string itemName;
  } cases[] = {
      {"no item picked", "", ""},
      {"an item picked", "Ball", "Ball"},
      {"a name longer than the record holds", longName, longName.substr(0, ITEM_NAME_LENGTH - 1)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new instance, so names left in the slots by an earlier case can't affect
    // it.
    instance = static_cast<MotionInstance *>(createInstance());
    std::vector<std::string> block{"1 1", "0", "Src", "0 0 60 1.000000", "9 1.000000"};
    block.insert(block.end(), CHANNEL_COUNT - 1, "0 1.000000");
    hostsim::BlockReader reader(block);
    ASSERT_EQ(handler.load(instance, reader.state()), 0);
    // Deleting the loaded event frees slot 0, and the next Add fills that same slot. If Add did
    // not write the name, "Src" could show through there.
    std::vector<std::string> actions{"row 0", "press Del Event", "set Put frame = 5",
                                     "set X assign = X"};
    // With nothing picked, the new event must end up with an empty name, which is the case where a
    // leftover would be easiest to miss.
    if (!c.pick.empty()) actions.push_back("pick " + c.pick);
    actions.push_back("press Add Event");
    play(actions);
    ASSERT_EQ(instance->eventCount, 1);
    EXPECT_EQ(std::string(instance->events[0].itemName), c.itemName);
    hostsim::BlockWriter writer;
    handler.save(instance, writer.state());
    // The saved block has the same shape as the loaded one: five lines up to the first channel,
    // then CHANNEL_COUNT - 1 more, 10 in all for six channels. Index 2 is the source name in both.
    ASSERT_EQ(writer.lines().size(), 10u);
    EXPECT_EQ(writer.lines()[2], c.itemName) << "the saved block names the new event's source";
  }
}

}  // namespace
