// A long session on the settings panel: 10,000 random user actions (the
// controls, Add, Del, Edit, clicks on the list, Save, Load, the Enable switch,
// OK and Cancel, with the panel opened again after each close), deterministic
// from a seed. After every action the instance must hold its invariants: 0 to
// 10 events, a selection that is -1 or a row in use, and the list in put-frame
// order after every Add and Del that changed it; each command must also do
// what it says (a refused Add or a Del without a selection changes nothing,
// Cancel gives back the instance as it was when the panel opened).
//
// VESTROW_STRESS_SEED=N in the environment plays another session.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/record/panel_fixture.h"

namespace {

using hostsim::ToolkitPanel;
using testing_support::PanelTest;
using testing_support::ScratchDir;
using testing_support::writeFile;

constexpr int kActions = 10000;
constexpr uint32_t kSeed = 20240611;

const char *const kAssignControls[] = {"X assign", "Y assign", "Z assign",
                                       "H assign", "P assign", "B assign"};
// The amplitude fields and World switches have no labels: a script names them
// by kind and place.
const char *const kAmplitudeFields[] = {"float field 1", "float field 3", "float field 6",
                                        "float field 2", "float field 4", "float field 7"};
// act() draws from these tables with fixed bounds, 6 controls or fields and 7 options, so a
// changed table needs its below() call changed too.
const char *const kAssignOptions[] = {"(none)", "X", "Y", "Z", "H", "P", "B"};
// The index is the item type and also picks the row of `names`, so both must keep the same order.
const char *const kItemTypes[] = {"Object", "Bone", "Camera", "Light"};

// An unset or empty variable gives kSeed. Text that doesn't start with a number is read by strtoul
// as 0 and plays the session of seed 0.
uint32_t seedOfSession() {
  const char *given = std::getenv("VESTROW_STRESS_SEED");
  return given && *given ? static_cast<uint32_t>(std::strtoul(given, nullptr, 10)) : kSeed;
}

// An event-list file of events given as "itemType itemId putFrame" triples.
std::string listFile(int32_t enable, int32_t count,
                     const std::vector<std::vector<int64_t>> &events) {
  // The count in the header is written as given, not taken from `events`, so a caller must keep
  // the two in step unless it wants a file that disagrees with itself.
  std::string text = std::to_string(enable) + " " + std::to_string(count) + "\n";
  for (const auto &e : events) {
    text += std::to_string(e[0]) + " " + std::to_string(e[1]) + "\n" + std::to_string(e[2]) +
            " 0 40 1.000000\n";
    for (int k = 0; k < CHANNEL_COUNT; ++k) text += std::to_string(k % 2 ? 9 : 0) + " 1.000000\n";
  }
  return text;
}

class PanelSessionStress : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // One row per item type, in the order of kItemTypes.
    names = {{"Box", "Ball", "Rig"}, {"Root", "Arm"}, {"Camera"}, {"Key Light"}};
    const int64_t b = box, c = camera, l = light, a = arm;
    // Files the user may load besides the ones the session saves: out of
    // order, with put frames at and past the deletion marker, more events than
    // the list holds, none at all, ending early, and with odd values.
    writeFile(scratch.file("unsorted.evl"),
              listFile(1, 4, {{0, b, 50}, {2, c, 10}, {3, l, 30}, {0, b, 10}}));
    writeFile(scratch.file("big.evl"), listFile(0, 3, {{0, b, 32767}, {1, a, 40000}, {2, c, 5}}));
    std::vector<std::vector<int64_t>> eleven;
    // Put frames fall from 200 by 7 to 130, so the file is in reverse order as well as one event
    // too long; the item types cycle through 0 to 3.
    for (int i = 0; i < 11; ++i) eleven.push_back({i % 4, b, 200 - 7 * i});
    writeFile(scratch.file("eleven.evl"), listFile(1, 11, eleven));
    writeFile(scratch.file("empty.evl"), "");
    // Promises four events but stops inside the first, after its start frame.
    writeFile(scratch.file("short.evl"), "1 4\n0 " + std::to_string(b) + "\n20 0");
    writeFile(scratch.file("odd.evl"), listFile(7, 2, {{9, 0x7fffffff, -5}, {-1, 0, 99999}}));
    files = {"a.evl",      "b.evl",     "c.evl",     "unsorted.evl", "big.evl",
             "eleven.evl", "empty.evl", "short.evl", "odd.evl"};
  }

  // Holds what the list commands may change; the rest of the instance is not compared after an
  // action.
  struct Snapshot {
    int32_t count, selected;
    MotionEvent events[MAX_EVENTS];
  };
  Snapshot snapshot() const {
    Snapshot s;
    std::memset(&s, 0, sizeof s);
    s.count = instance->eventCount;
    s.selected = instance->selectedEvent;
    std::memcpy(s.events, instance->events, sizeof s.events);
    return s;
  }
  // The whole array is compared byte by byte, so a command that should change nothing may not
  // touch the slots past `count` either.
  static bool same(const Snapshot &a, const Snapshot &b) {
    return a.count == b.count && a.selected == b.selected &&
           std::memcmp(a.events, b.events, sizeof a.events) == 0;
  }

  // The invariants every action must leave; `why` says which broke.
  bool invariantsHold(std::string &why) const {
    const int32_t count = instance->eventCount, selected = instance->selectedEvent;
    if (count < 0 || count > MAX_EVENTS) {
      why = "event count " + std::to_string(count);
      return false;
    }
    // With no events, -1 is the one selection that passes.
    if (selected != -1 && (selected < 0 || selected >= count)) {
      why = "selection " + std::to_string(selected) + " with " + std::to_string(count) + " events";
      return false;
    }
    return true;
  }
  // Equal neighbours pass. This is kept out of invariantsHold because a Load may bring in a list
  // that is out of order; an accepted Add or Del must then leave the whole list sorted, not just
  // the part it touched.
  bool sorted() const {
    for (int32_t i = 1; i < instance->eventCount; ++i) {
      if (instance->events[i - 1].putFrame > instance->events[i].putFrame) return false;
    }
    return true;
  }
  std::string listText() const {
    std::ostringstream out;
    out << instance->eventCount << " events, selected " << instance->selectedEvent << ", puts";
    for (int32_t i = 0; i < instance->eventCount; ++i) out << " " << instance->events[i].putFrame;
    return out.str();
  }

  // `n` must not be 0. The plain modulo is deliberate in effect: mt19937's output is fixed by the
  // standard while that of the library distributions is not, so a seed plays the same session with
  // any standard library.
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(random() % n); }

  // Does one random action on the open panel; false when it closes the panel,
  // with `closeResult` the result for the toolkit. `what` describes it.
  bool act(ToolkitPanel &panel, std::string &what, int32_t &closeResult, std::string &broken);

  // Does `action` as the user; false, with `broken` saying what, when the panel refused it.
  bool tried(const std::string &what, const std::function<void()> &action, std::string &broken) {
    // A hostsim::Fault becomes a text in `broken`; other exceptions pass through. `broken` must be
    // empty on entry, since the result is read from it.
    try {
      action();
    } catch (const hostsim::Fault &fault) {
      broken = what + ": " + fault.what();
    }
    return broken.empty();
  }
  bool press(ToolkitPanel &panel, const std::string &name, std::string &broken) {
    return tried(
        "press " + name, [&] { PanelTest::press(panel, name); }, broken);
  }
  bool set(ToolkitPanel &panel, const std::string &name, const std::string &value,
           std::string &broken) {
    return tried(
        "set " + name, [&] { PanelTest::set(panel, name, value); }, broken);
  }
  // Queues the requester's answer, so it must run before the press that opens the requester. One
  // in eight is a cancel, one in eight a folder that doesn't exist, and the rest name one of
  // `files`. Save and Load share those names: a Load may ask for a.evl before it was ever saved,
  // and a Save may replace unsorted.evl.
  void answer(std::string &what) {
    uint32_t kind = below(8);
    if (kind == 0) {
      host->fileAnswers.push_back({false, "", false});
      what += " (cancelled)";
    } else if (kind == 1) {
      host->fileAnswers.push_back({true, scratch.file("no such folder/x.evl"), false});
      what += " (no such folder)";
    } else {
      const std::string &name = files[below(static_cast<uint32_t>(files.size()))];
      host->fileAnswers.push_back({true, scratch.file(name), false});
      what += " " + name;
    }
  }

  std::mt19937 random;
  ScratchDir scratch;
  std::vector<std::vector<std::string>> names;
  std::vector<std::string> files;
  // Taken by act() while the panel is still open, and compared by the test once OK has closed it.
  int32_t enableAtClose = 0;
  // Tallies for the closing note of the test.
  int adds = 0, refusedAdds = 0, dels = 0, loads = 0, saves = 0, oks = 0, cancels = 0;
};

bool PanelSessionStress::act(ToolkitPanel &panel, std::string &what, int32_t &closeResult,
                             std::string &broken) {
  const Snapshot before = snapshot();
  const size_t messages = host->messages.size();
  // The bounds below are weights out of 40: Add has 6, or 15%, and closing has 2, so a panel stays
  // open for about 20 actions on average and a session opens it some 500 times.
  const uint32_t roll = below(40);
  if (roll < 6) {
    // With 60 possible frames and up to ten events, a put frame that is already taken comes up
    // often enough to exercise the refusal.
    std::string put = std::to_string(below(60));
    what = "put frame " + put;
    set(panel, "Put frame", put, broken);
  } else if (roll < 8) {
    // The two are drawn independently, so the end may come before the start.
    std::string start = std::to_string(below(200)), end = std::to_string(below(200));
    what = "frames " + start + " to " + end;
    set(panel, "Start frame", start, broken) && set(panel, "End frame", end, broken);
  } else if (roll < 9) {
    std::string rate = std::to_string(0.25 * (1 + below(8)));
    what = "play rate " + rate;
    set(panel, "Play rate", rate, broken);
  } else if (roll < 11) {
    const char *control = kAssignControls[below(6)];
    const char *option = kAssignOptions[below(7)];
    what = std::string(control) + " " + option;
    set(panel, control, option, broken);
  } else if (roll < 12) {
    const char *field = kAmplitudeFields[below(6)];
    std::string amplitude = std::to_string(static_cast<int>(below(9)) - 4);
    what = std::string(field) + " " + amplitude;
    set(panel, field, amplitude, broken);
  } else if (roll < 13) {
    what = below(2) ? "toggle button 1" : "toggle button 2";
    press(panel, what, broken);
  } else if (roll < 15) {
    uint32_t type = below(4);
    const std::string &item = names[type][below(static_cast<uint32_t>(names[type].size()))];
    what = std::string("item type ") + kItemTypes[type] + ", pick " + item;
    // The type is set first because the item to pick belongs to that type; a refused type skips
    // the pick.
    if (set(panel, "Item type", kItemTypes[type], broken)) {
      tried(
          "pick " + item, [&] { user(panel).pickItem(item); }, broken);
    }
  } else if (roll < 21) {
    what = "Add Event";
    // True means the panel is still open; the failure itself travels in `broken`.
    if (!press(panel, "Add Event", broken)) return true;
    // The outcome is worked out from the control's put frame and the list as it was before the
    // press: Add must succeed when there is a free slot and no event has that put frame.
    const int32_t put = static_cast<int32_t>(ctl("putFrameCtl").intValue);
    bool taken = false;
    for (int32_t i = 0; i < before.count; ++i) taken = taken || before.events[i].putFrame == put;
    const bool room = before.count < MAX_EVENTS;
    if (room && !taken) {
      ++adds;
      if (instance->eventCount != before.count + 1) broken = "Add did not add";
      if (!sorted()) broken = "not in put-frame order after Add";
      // The row number must stay the same, whichever row the new event is sorted into.
      if (instance->selectedEvent != before.selected) broken = "Add moved the selection";
    } else {
      ++refusedAdds;
      if (!same(snapshot(), before)) broken = "a refused Add changed the list";
      // One message for a put frame already in use, none for a full list, even when the put frame
      // is taken as well.
      if (host->messages.size() != messages + (room && taken ? 1 : 0)) {
        broken = "a refused Add's message";
      }
    }
  } else if (roll < 24) {
    what = "Del Event";
    if (!press(panel, "Del Event", broken)) return true;
    // `before` decides, because a successful Del has already cleared the selection by now.
    if (before.selected >= 0 && before.selected < before.count) {
      ++dels;
      if (instance->eventCount != before.count - 1) broken = "Del did not delete";
      if (!sorted()) broken = "not in put-frame order after Del";
      if (instance->selectedEvent != -1) broken = "Del kept a selection";
    } else if (!same(snapshot(), before)) {
      broken = "Del without a selection changed the list";
    }
  } else if (roll < 26) {
    what = "Edit Event";
    if (press(panel, "Edit Event", broken) && !same(snapshot(), before)) {
      broken = "Edit changed the list";
    }
  } else if (roll < 30) {
    // Rows run from -1 to 10, so both ends fall outside the ten rows the list can hold. Row 0 is
    // clicked one row height down plus 10; row -1 lands at y 10, above it.
    int32_t row = static_cast<int32_t>(below(12)) - 1;
    what = "click row " + std::to_string(row);
    if (!tried(
            what, [&] { user(panel).clickArea(0, hostsim::kRowHeight * (row + 1) + 10); },
            broken)) {
      return true;
    }
    int32_t expected = before.selected;
    // A click on the selected row clears it, and one on another row in use selects that. With 3
    // events, a click on row 5 leaves the selection alone.
    if (row >= 0 && row < before.count) expected = before.selected == row ? -1 : row;
    if (instance->selectedEvent != expected) broken = "the click's selection";
  } else if (roll < 31) {
    // From -10 to 249, with no expected row worked out; the check is that the caller's invariants
    // survive.
    int32_t y = static_cast<int32_t>(below(260)) - 10;
    what = "click y " + std::to_string(y);
    tried(
        what, [&] { user(panel).clickArea(0, y); }, broken);
  } else if (roll < 33) {
    what = "Save";
    answer(what);
    ++saves;
    if (press(panel, "Save", broken) && !same(snapshot(), before)) broken = "Save changed the list";
  } else if (roll < 35) {
    what = "Load";
    answer(what);
    ++loads;
    const std::string path = host->fileAnswers.back().path;
    // Opened before the press to learn whether Load will find a file. A cancelled answer counts as
    // no file, like a path that can't be opened.
    FILE *probe = host->fileAnswers.back().chosen ? std::fopen(path.c_str(), "r") : nullptr;
    if (probe) std::fclose(probe);
    if (press(panel, "Load", broken)) {
      // Holds for a file that opens but has nothing in it, such as empty.evl; with no file the old
      // selection stays.
      if (probe && instance->selectedEvent != -1) broken = "Load of a file kept a selection";
      if (!probe && !same(snapshot(), before)) broken = "Load without a file changed the list";
    }
  } else if (roll < 38) {
    // "Enable " is 7 characters long, so substr(7) leaves "on" or "off" as the value to set.
    what = below(2) ? "Enable on" : "Enable off";
    set(panel, "Enable", what.substr(7), broken);
  } else {
    const bool ok = roll == 38;
    what = ok ? "OK" : "Cancel";
    closeResult = ok ? 1 : 0;
    if (ok) enableAtClose = static_cast<int32_t>(ctl("enableCtl").intValue);
    return false;
  }
  return true;
}

TEST_F(PanelSessionStress, TenThousandRandomActionsKeepTheInstanceWhole) {
  const uint32_t seed = seedOfSession();
  random.seed(seed);
  int done = 0, openings = 0;
  std::string broken, last;
  // `done` has already been raised when an action fails, so the number in the message counts from
  // 1 and repeats with the same seed.
  auto fail = [&](const std::string &why) {
    broken = "seed " + std::to_string(seed) + ", action " + std::to_string(done) + " (" + last +
             "): " + why + "; " + listText();
  };
  while (done < kActions && broken.empty()) {
    // A byte copy of the whole instance, taken before the panel opens, for the check after Cancel.
    MotionInstance opened;
    std::memcpy(&opened, instance, sizeof opened);
    ++openings;
    // The callback's result closes the panel, 1 for OK and 0 for Cancel. openPanel itself must
    // return ACTIVATE_OK for both.
    int32_t result = openPanel([&](ToolkitPanel &panel) {
      while (done < kActions) {
        int32_t closeResult = 0;
        std::string why;
        bool open = act(panel, last, closeResult, why);
        ++done;
        // The records of drawing and host calls are not needed past each action.
        toolkit->ops.clear();
        host->clearCalls();
        host->fileRequests.clear();
        host->messages.clear();
        // invariantsHold writes its reason into `why`, which then gets the prefix. It is skipped
        // when the action already failed, so the first reason is kept.
        if (why.empty() && !invariantsHold(why)) why = "invariant: " + why;
        if (!why.empty()) {
          fail(why);
          return 0;
        }
        if (!open) return closeResult;
      }
      // Reached when the actions run out with the panel open. It closes as by Cancel, and `last`
      // must say so because the checks below choose their branch by it.
      last = "Cancel at the end";
      return 0;
    });
    // After a failure the callback returned 0 merely to get out, so the closing checks are skipped
    // and the first message survives.
    if (!broken.empty()) break;
    EXPECT_EQ(result, ACTIVATE_OK);
    std::string why;
    if (last == "OK") {
      ++oks;
      if (instance->enable != enableAtClose) fail("OK did not take the Enable switch");
    } else {
      ++cancels;
      // Compares every byte, so Cancel must also undo changes outside the event list, whatever was
      // added, deleted or loaded since the opening.
      if (std::memcmp(&opened, instance, sizeof opened) != 0) fail("Cancel did not restore");
    }
    if (broken.empty() && !invariantsHold(why)) fail("invariant after closing: " + why);
  }
  EXPECT_EQ(broken, "");
  EXPECT_EQ(done, kActions);
  RecordProperty("seed", std::to_string(seed));
  std::printf(
      "seed %u: %d actions in %d openings; %d adds (%d refused), %d dels, %d saves, "
      "%d loads, %d OK, %d Cancel\n",
      seed, done, openings, adds, refusedAdds, dels, saves, loads, oks, cancels);
}

}  // namespace
