// Save and Load of event-list files, called as the panel calls them, with the
// stand-in host's file requester and a recording event list view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hostsim/link/host_services.h"
#include "model/motion_instance.h"
#include "module/handler.h"
#include "motion/evaluate.h"
#include "panel/event_list_buttons.h"
#include "persist/event_list_file.h"
#include "services/module_services.h"
#include "tests/support/loaded_module.h"
#include "tests/support/record/same_instance.h"

namespace {

using vestrow::activateHandler;
using vestrow::handler::create;
using vestrow::handler::destroy;
using vestrow::handler::evaluate;

using testing_support::asWritten;
using testing_support::readFile;
using testing_support::sameInstance;
using testing_support::ScratchDir;
using testing_support::writeFile;

// The example file: enable 1, one event with itemType 0, itemId 7, put at frame
// 10, playing frames 0 to 100 at rate 1, X from the source's world X.
const char *const kExampleFile = R"(1 1
0 7
10 0 100 1.000000
9 1.000000
0 1.000000
0 1.000000
0 1.000000
0 1.000000
0 1.000000
)";

// The event list view: records every mode it is drawn with.
struct RecordingView {
  // The control points back to this object through toolkitData, so a copy would still record into
  // the original.
  PanelControl control{};
  std::vector<int32_t> modes;

  RecordingView() {
    control.drawControl = draw;
    control.toolkitData = this;
  }
  static void HOST_CALL draw(PanelControl *control, int32_t mode) {
    static_cast<RecordingView *>(control->toolkitData)->modes.push_back(mode);
  }
};

class EventListFile : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<hostsim::HostServices>(scene);
    HandlerTable table{};
    // Activation comes before the first instance because it hands the module its host services,
    // the file requester among them.
    ASSERT_EQ(activateHandler(HANDLER_VERSION_MAX, host->globalFunc(), &table), ACTIVATE_OK);
    instance = newInstance();
  }
  void TearDown() override {
    // Runs while `host` and `view` still exist, since the fixture's members are destroyed after
    // TearDown.
    for (MotionInstance *made : made_) destroy(made);
  }

  // The fixture owns the instance until TearDown. All of them share one view, so `modes` collects
  // the redraws of each instance in a test.
  MotionInstance *newInstance() {
    auto *made = static_cast<MotionInstance *>(create());
    made->eventViewCtl = &view.control;
    made_.push_back(made);
    return made;
  }

  // Queues one answer, to be given to a later request. The last flag marks a path returned without
  // its terminator.
  void choose(const std::string &path) { host->fileAnswers.push_back({true, path, false}); }
  void cancel() { host->fileAnswers.push_back({false, "", false}); }

  // What an instance looks like after choosing `path`: the requester keeps its
  // folder in fileDir, and filePath names the ".evl" file.
  static void chosen(MotionInstance &expected, const std::string &folder,
                     const std::string &evlName) {
    std::snprintf(expected.fileDir, sizeof expected.fileDir, "%s", folder.c_str());
    std::snprintf(expected.filePath, sizeof expected.filePath, "%s/%s", folder.c_str(),
                  evlName.c_str());
  }

  // The order of a directory listing is unspecified, so compare the result with no more than one
  // name, or sort it first.
  std::vector<std::string> filesIn(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  hostsim::Scene scene;
  std::unique_ptr<hostsim::HostServices> host;
  RecordingView view;
  ScratchDir scratch;
  MotionInstance *instance = nullptr;

 private:
  std::vector<MotionInstance *> made_;
};

// The example's event.
void setExampleEvent(MotionInstance &motion) {
  motion.enable = 1;
  motion.eventCount = 1;
  MotionEvent &event = motion.events[0];
  event.itemType = ITEM_TYPE_OBJECT;
  event.itemId = 7;
  event.putFrame = 10;
  event.startFrame = 0;
  event.endFrame = 100;
  event.playRate = 1.0;
  for (int n = 0; n < CHANNEL_COUNT; ++n) {
    // The first channel is written as 9, X with the world flag, and the others as 0, which are the
    // assign numbers in kExampleFile.
    event.assign[n] = n == 0 ? ASSIGN_X | ASSIGN_WORLD : ASSIGN_NONE;
    event.amplitude[n] = 1.0;
  }
}

// An instance that held five events, each field telling which event it is.
void holdFive(MotionInstance &motion) {
  motion.enable = 0;
  motion.eventCount = 5;
  motion.selectedEvent = 2;
  for (int i = 0; i < 5; ++i) {
    MotionEvent &event = motion.events[i];
    event.putFrame = 100 + i;
    event.startFrame = 200 + i;
    event.endFrame = 300 + i;
    event.playRate = 4.5 + i;
    event.itemType = i % 4;
    std::snprintf(event.itemName, sizeof event.itemName, "held %d", i);
    event.itemId = 0x10000000u + static_cast<ItemId>(i);
    event.resolved = i % 2;
    for (int n = 0; n < CHANNEL_COUNT; ++n) {
      event.assign[n] = (n + i) % 7;
      event.amplitude[n] = 0.25 * (n + i);
    }
  }
}

TEST_F(EventListFile, SaveWritesTheExampleAndRedrawsNothing) {
  setExampleEvent(*instance);
  instance->selectedEvent = 0;
  // Copied just before the Save, so the file paths set below are the only differences allowed.
  MotionInstance expected = *instance;
  chosen(expected, scratch.path(), "walk.evl");
  // The chosen name ends in .txt and the file written is walk.evl: the extension is replaced, not
  // added to, and no walk.txt may appear.
  choose(scratch.file("walk.txt"));
  saveEventList(instance->saveCtl, instance);

  EXPECT_EQ(readFile(scratch.file("walk.evl")), asWritten(kExampleFile));
  EXPECT_EQ(filesIn(scratch.path()), std::vector<std::string>{"walk.evl"});
  EXPECT_TRUE(sameInstance(*instance, expected));
  EXPECT_TRUE(view.modes.empty());
  ASSERT_EQ(host->fileRequests.size(), 1u);
  EXPECT_EQ(host->fileRequests[0].title, "Save EventList As...");
  EXPECT_EQ(host->fileRequests[0].nameText, ">*.evl");
  EXPECT_EQ(host->fileRequests[0].dirText, "");
}

TEST_F(EventListFile, NoEventsIsOneLineAndEmptiesAnOldFile) {
  instance->enable = 0;
  writeFile(scratch.file("old.evl"), "an older, longer file\n");
  choose(scratch.file("old.evl"));
  saveEventList(nullptr, instance);
  // Enable 0 and count 0. Comparing the whole content also shows that nothing of the longer old
  // file is left behind it.
  EXPECT_EQ(readFile(scratch.file("old.evl")), asWritten("0 0\n"));
}

TEST_F(EventListFile, EachRequestStartsInTheFolderTheLastOneEnded) {
  // The first request must open here. Choosing a file then moves fileDir to the scratch folder,
  // where the second request starts even though it ends in a cancel.
  std::strcpy(instance->fileDir, "C:\\anim");
  choose(scratch.file("walk.evl"));
  saveEventList(nullptr, instance);
  cancel();
  loadEventList(nullptr, instance);
  ASSERT_EQ(host->fileRequests.size(), 2u);
  EXPECT_EQ(host->fileRequests[0].dirText, "C:\\anim");
  EXPECT_EQ(host->fileRequests[1].title, "Load EventList As...");
  EXPECT_EQ(host->fileRequests[1].nameText, "<*.evl");
  EXPECT_EQ(host->fileRequests[1].dirText, scratch.path());
}

TEST_F(EventListFile, SaveThenLoadGivesBackEveryFieldWritten) {
  instance->enable = 1;
  instance->eventCount = 3;
  instance->selectedEvent = 1;
  // 0xF0000001 goes into the file as -268435455 and must come back as the same unsigned
  // identifier.
  const ItemId ids[] = {0x40000003u, 0xF0000001u, 0};  // the second one negative as written
  for (int i = 0; i < 3; ++i) {
    MotionEvent &event = instance->events[i];
    event.itemType = 3 - i;
    event.itemId = ids[i];
    event.putFrame = -10 + 40 * i;
    // Both ends of the 32-bit range, to show that no frame number is narrowed or clamped on the
    // way.
    event.startFrame = INT32_MIN + i;
    event.endFrame = INT32_MAX - i;
    // 0.5, 1.0 and 1.5 survive six decimals exactly; the last is replaced below by a rate that
    // does not.
    event.playRate = 0.5 * (i + 1);
    for (int n = 0; n < CHANNEL_COUNT; ++n) {
      event.assign[n] = (n + i) % 7 | (n % 2 ? ASSIGN_WORLD : 0);
      event.amplitude[n] = -2.0 + n;
    }
  }
  instance->events[2].playRate = 1.0 / 3.0;
  choose(scratch.file("round.evl"));
  saveEventList(nullptr, instance);

  MotionInstance *loaded = newInstance();
  // Starting from other contents proves that the matching fields came from the file. Slots 3 and 4
  // lie past the loaded count of 3 and must still hold what was put there.
  holdFive(*loaded);
  MotionInstance expected = *loaded;
  chosen(expected, scratch.path(), "round.evl");
  expected.enable = 1;
  expected.eventCount = 3;
  expected.selectedEvent = -1;
  for (int i = 0; i < 3; ++i) {
    MotionEvent &want = expected.events[i];
    const MotionEvent &saved = instance->events[i];
    want.itemType = saved.itemType;
    want.itemId = saved.itemId;
    want.putFrame = saved.putFrame;
    want.startFrame = saved.startFrame;
    want.endFrame = saved.endFrame;
    want.playRate = saved.playRate;
    std::memcpy(want.assign, saved.assign, sizeof want.assign);
    std::memcpy(want.amplitude, saved.amplitude, sizeof want.amplitude);
    // itemName and resolved keep what they held.
  }
  expected.events[2].playRate = 0.333333;  // six decimals, as written
  choose(scratch.file("round.evl"));
  loadEventList(nullptr, loaded);
  EXPECT_TRUE(sameInstance(*loaded, expected));
  EXPECT_EQ(view.modes, std::vector<int32_t>{MODE_REFRESH});
}

TEST_F(EventListFile, ACancelledRequestChangesNothing) {
  holdFive(*instance);
  const MotionInstance before = *instance;
  // The first pass queues a cancel for each request; the second queues nothing, so the requester
  // has no answer to give.
  for (bool answered : {true, false}) {
    SCOPED_TRACE(answered ? "cancelled" : "no answer");
    if (answered) cancel();
    saveEventList(nullptr, instance);
    if (answered) cancel();
    loadEventList(nullptr, instance);
  }
  // Without a requester (the handler was never activated) it is as cancelled.
  hostFileRequest = nullptr;
  saveEventList(nullptr, instance);
  loadEventList(nullptr, instance);

  EXPECT_TRUE(sameInstance(*instance, before));
  EXPECT_TRUE(filesIn(scratch.path()).empty());
  // Three Loads, one per way of getting no file, make three redraws; the three Saves add none.
  EXPECT_EQ(view.modes, std::vector<int32_t>(3, MODE_REFRESH)) << "Load redraws every time";
}

TEST_F(EventListFile, AFileThatCannotBeOpenedIsLeftAlone) {
  holdFive(*instance);
  MotionInstance expected = *instance;
  const std::string folder = scratch.file("no such folder");
  // The paths change although nothing opens: they follow the user's choice, not the success of the
  // Save or Load.
  chosen(expected, folder, "walk.evl");
  choose(folder + "/walk.txt");
  saveEventList(nullptr, instance);
  EXPECT_TRUE(filesIn(scratch.path()).empty());
  // Checked before the Load, because a failed Load still redraws the list and a failed Save does
  // not.
  EXPECT_TRUE(view.modes.empty());

  choose(folder + "/walk.txt");
  loadEventList(nullptr, instance);
  EXPECT_TRUE(sameInstance(*instance, expected)) << "selectedEvent stays when nothing opened";
  EXPECT_EQ(view.modes, std::vector<int32_t>{MODE_REFRESH});
  EXPECT_EQ(host->messages.size(), 2u) << "one error box for each";
}

TEST_F(EventListFile, APathTooLongForItsExtensionIsNotOpened) {
  // 252 bytes before the extension: with ".evl" and the terminator one too many.
  std::string chosenName = scratch.path() + "/";
  // 252 + 4 + 1 = 257 bytes against the 256 that fit; 251 before the extension would still pass.
  // The scratch path must itself be shorter than 252, or the unsigned subtraction wraps round.
  chosenName += std::string(252 - chosenName.size(), 'w') + ".txt";
  holdFive(*instance);
  std::strcpy(instance->filePath, "C:\\scenes\\last.evl");
  MotionInstance expected = *instance;
  // The folder is taken over although the path is refused, so fileDir and filePath name different
  // places afterwards.
  std::snprintf(expected.fileDir, sizeof expected.fileDir, "%s", scratch.path().c_str());

  choose(chosenName);
  saveEventList(nullptr, instance);
  choose(chosenName);
  loadEventList(nullptr, instance);
  EXPECT_TRUE(filesIn(scratch.path()).empty());
  EXPECT_TRUE(sameInstance(*instance, expected)) << "filePath keeps the last path that fit";
  EXPECT_EQ(view.modes, std::vector<int32_t>{MODE_REFRESH});
  EXPECT_EQ(host->messages.size(), 2u) << "one error box for each";
}

TEST_F(EventListFile, AnUnterminatedPathIsCutAt255Bytes) {
  setExampleEvent(*instance);
  // 256 bytes have no terminator among the first 256, and 300 run past them. The x's extend the
  // extension, which starts at the last dot, so replacing it gives walk.evl for both lengths.
  for (size_t length : {256u, 300u}) {
    SCOPED_TRACE(length);
    std::string chosenName = scratch.file("walk.txt");
    chosenName += std::string(length - chosenName.size(), 'x');
    host->fileAnswers.push_back({true, chosenName, true});
    saveEventList(nullptr, instance);
    EXPECT_EQ(readFile(scratch.file("walk.evl")), asWritten(kExampleFile));
    EXPECT_EQ(std::string(instance->filePath), scratch.file("walk.evl"));
  }
}

TEST_F(EventListFile, LoadReadsTheFileAsFarAsItHoldsNumbers) {
  // `change` lists what the content should alter; anything it doesn't mention must stay as
  // holdFive left it.
  struct Case {
    const char *what;
    std::string content;
    std::function<void(MotionInstance &)> change;  // besides selectedEvent -1
  };
  auto example = [](MotionInstance &m) {
    int32_t selected = m.selectedEvent;
    setExampleEvent(m);
    m.selectedEvent = selected;
  };
  std::string oneLine = kExampleFile;
  for (char &c : oneLine) c = c == '\n' ? ' ' : c;
  // Tab, carriage return, form feed and vertical tab all separate numbers, "1" reads the same as
  // "1.000000", and the last number needs no newline after it.
  std::string laidOut = "  1\t1\r\n\n0\n7 10\f0\v100   1.0\n9 1\n0 1 0 1 0 1 0 1 0 1";
  std::string eleven = "1 11\n";
  for (int i = 0; i < 11; ++i)
    eleven += "1 2 " + std::to_string(i) + " 3 4 0.5 1 1 1 1 1 1 1 1 1 1 1 1\n";

  // Even the contents without a single number must clear the selection: the file opened, and that
  // is enough.
  const Case cases[] = {
      {"an empty file", "", [](MotionInstance &) {}},
      {"white space only", " \n\t\n", [](MotionInstance &) {}},
      {"the example", kExampleFile, example},
      {"the example on one line", oneLine, example},
      {"the example laid out otherwise", laidOut, example},
      {"only enable", "1", [](MotionInstance &m) { m.enable = 1; }},
      {"a file that ends early", "1 2\n0 7\n10 0",
       [](MotionInstance &m) {
         m.enable = 1;
         // The count is stored before the events are read, so it is 2 although the file ends
         // inside the first. That event keeps its old end frame, 300, and the second is untouched.
         m.eventCount = 2;
         m.events[0].itemType = 0;
         m.events[0].itemId = 7;
         m.events[0].putFrame = 10;
         m.events[0].startFrame = 0;
       }},
      {"a non-number in the middle", "1 1\n2 -5\n10 x 100 1.0\n9 1.0\n",
       [](MotionInstance &m) {
         // Reading stops for good at the x. The start frame stays 200, and the 100 after it is not
         // taken for the end frame. The identifier -5 wraps to 0xFFFFFFFB.
         m.enable = 1;
         m.eventCount = 1;
         m.events[0].itemType = 2;
         m.events[0].itemId = 0xFFFFFFFBu;
         m.events[0].putFrame = 10;
       }},
      {"numbers beyond 32 bits", "99999999999 -99999999999\n",
       [](MotionInstance &m) {
         // Too large a number is held at INT32_MAX. The count ends up negative in the same way and
         // is then raised to 0.
         m.enable = INT32_MAX;
         m.eventCount = 0;
       }},
      {"a count of -1", "1 -1\n0 7\n10 0 100 1.0\n",
       [](MotionInstance &m) {
         m.enable = 1;
         // With the count at 0, the event lines that follow are not read into the list.
         m.eventCount = 0;
       }},
      {"a count of 11", eleven,
       [](MotionInstance &m) {
         m.enable = 1;
         // The count is cut to MAX_EVENTS and the eleventh event, put at frame 10, is dropped.
         m.eventCount = MAX_EVENTS;
         for (int i = 0; i < MAX_EVENTS; ++i) {
           MotionEvent &e = m.events[i];
           e.itemType = 1;
           e.itemId = 2;
           e.putFrame = i;
           e.startFrame = 3;
           e.endFrame = 4;
           e.playRate = 0.5;
           for (int n = 0; n < CHANNEL_COUNT; ++n) e.assign[n] = 1, e.amplitude[n] = 1;
         }
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MotionInstance *loaded = newInstance();
    holdFive(*loaded);
    MotionInstance expected = *loaded;
    c.change(expected);
    expected.selectedEvent = -1;
    chosen(expected, scratch.path(), "file.evl");
    writeFile(scratch.file("file.evl"), c.content);
    choose(scratch.file("file.evl"));
    // The view is shared by the instances of all cases, so the redraws of the case before must go
    // first.
    view.modes.clear();
    loadEventList(nullptr, loaded);
    EXPECT_TRUE(sameInstance(*loaded, expected));
    EXPECT_EQ(view.modes, std::vector<int32_t>{MODE_REFRESH});
  }
}

// Answers zeros for any parameter; this test looks at how the sources are resolved, not at the
// motion.
void HOST_CALL targetParam(int32_t, double, double out[3]) {
  out[0] = out[1] = out[2] = 0;
}
void HOST_CALL ignoreSetParam(int32_t, const double[3]) {}

TEST_F(EventListFile, AnUnresolvedNameStillFindsItsSourceAfterALoad) {
  ItemId arm = scene.add(hostsim::ItemKind::Object, "Arm");
  instance->eventCount = 2;
  // The names are set directly because the file format has none; a Load leaves itemName as it is.
  std::strcpy(instance->events[0].itemName, "Arm");
  std::strcpy(instance->events[1].itemName, "Gone");
  const std::string channels = "0 1\n0 1\n0 1\n0 1\n0 1\n0 1\n";
  // Two object events with identifiers 7 and 8, put at frames 0 and 200, with no channel assigned.
  writeFile(scratch.file("ids.evl"),
            "1 2\n0 7\n0 0 100 1\n" + channels + "0 8\n200 0 100 1\n" + channels);
  choose(scratch.file("ids.evl"));
  loadEventList(nullptr, instance);
  ASSERT_EQ(instance->events[0].itemId, 7u);
  // Still 0 after the Load, which is what lets evaluate look the name up.
  ASSERT_EQ(instance->events[0].resolved, 0);

  MotionAccess access{0x10000009u, 0, 0.0, targetParam, ignoreSetParam};
  // One call settles both events, whether or not the name is found: each is marked as resolved.
  evaluate(instance, &access);
  EXPECT_EQ(instance->events[0].itemId, arm) << "the name wins over the file's identifier";
  EXPECT_EQ(instance->events[1].itemId, 8u) << "a name that matches nothing keeps the file's";
  EXPECT_EQ(instance->events[0].resolved, 1);
  EXPECT_EQ(instance->events[1].resolved, 1);
}

}  // namespace
