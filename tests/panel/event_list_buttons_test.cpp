// Save and Load of event-list files from the panel's "Save" and "Load" buttons,
// with the file requester answering from the panel script: what the real panel
// adds to the file callbacks (OK and Cancel around them, the switch, the view).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "hostsim/link/state_lines.h"
#include "tests/support/record/panel_fixture.h"

namespace {

using hostsim::PanelOp;
using hostsim::ToolkitPanel;
using testing_support::asWritten;
using testing_support::PanelTest;
using testing_support::readFile;
using testing_support::ScratchDir;
using testing_support::writeFile;

// Gives an item identifier in the form Save writes it: cast to a signed 32-bit number, as evlText
// does too, so the expected text agrees with the file even for an identifier whose top bit is set.
std::string id(ItemId item) {
  return std::to_string(static_cast<int32_t>(item));
}

// An event-list file holding `events`, laid out as Save lays it out.
std::string evlText(int32_t enable, const std::vector<MotionEvent> &events) {
  // One buffer serves the header, the event lines and the channel lines in turn. Each is appended
  // to the text before the next snprintf overwrites it.
  char line[160];
  // The header holds the enable flag and the number of events, so two events with the switch on
  // start the file with "1 2".
  std::snprintf(line, sizeof line, "%d %d\n", enable, static_cast<int>(events.size()));
  std::string text = line;
  for (const MotionEvent &e : events) {
    // An event starts with two lines, first the item type and identifier, then the put, start and
    // end frames and the rate. %f prints six decimals, so a rate of 0.5 comes out as 0.500000.
    std::snprintf(line, sizeof line, "%d %d\n%d %d %d %f\n", e.itemType,
                  static_cast<int32_t>(e.itemId), e.putFrame, e.startFrame, e.endFrame, e.playRate);
    text += line;
    for (int k = 0; k < CHANNEL_COUNT; ++k) {
      // One line per channel follows, the assign word and then the amplitude. The reader has no
      // marker between events, so the number of these lines has to be exactly CHANNEL_COUNT.
      std::snprintf(line, sizeof line, "%d %f\n", e.assign[k], e.amplitude[k]);
      text += line;
    }
  }
  return text;
}

// Whether two events agree in every field an event-list file holds.
::testing::AssertionResult sameFileFields(const MotionEvent &a, const MotionEvent &b) {
  // The name and the resolved flag are left out because the file does not carry them. Those are
  // checked separately, against what the loading instance held before. The amplitudes are compared
  // as bytes, so 0 and -0 would count as different.
  bool same = a.itemType == b.itemType && a.itemId == b.itemId && a.putFrame == b.putFrame &&
              a.startFrame == b.startFrame && a.endFrame == b.endFrame &&
              a.playRate == b.playRate && std::memcmp(a.assign, b.assign, sizeof a.assign) == 0 &&
              std::memcmp(a.amplitude, b.amplitude, sizeof a.amplitude) == 0;
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "put " << a.putFrame << " vs " << b.putFrame << ", item "
                                       << a.itemId << " vs " << b.itemId;
}

// Stands in for the parameter reader that evaluation calls through MotionAccess. It reports zero
// for whatever parameter is asked, since the tests here look at which item an event names and not
// at the motion that results.
void HOST_CALL targetParam(int32_t, double, double out[3]) {
  out[0] = out[1] = out[2] = 0;
}
// Evaluation may hand its result to this callback. It is dropped, as no test here looks at it.
void HOST_CALL ignoreSetParam(int32_t, const double[3]) {}

// Adds to PanelTest a way to play a script and keep what was drawn meanwhile. playRecording stores
// the view's position and control index, and rowsDrawn and drawCalls read them, so those two make
// sense only after a playRecording.
class EventListFilePanel : public PanelTest {
 protected:
  // Five events with sources, a selection and a name in every record.
  void holdFive() {
    // Put frames run from 100 to 104, and the sources alternate: box for even records, ball for
    // odd ones. The names "held 0" to "held 4" match no source, so a test can tell a kept itemName
    // from one taken from the item.
    std::vector<MotionEvent> events;
    for (int i = 0; i < 5; ++i) {
      events.push_back(event(100 + i, i % 2 ? ball : box));
      std::snprintf(events.back().itemName, sizeof events.back().itemName, "held %d", i);
    }
    storeEvents(events);
    // Selects the middle record, so a load that clears the selection can be told from one that
    // never touched it.
    instance->selectedEvent = 2;
  }

  // Plays `script`; `drawn` receives the toolkit's operations made during the
  // play, and `areaX`, `areaY` where the event list's drawing area stood.
  int32_t playRecording(const std::string &text, std::vector<PanelOp> &drawn) {
    // The player is built before the panel opens and outlives it, because its fault is read after
    // openPanel has returned.
    hostsim::PanelScriptPlayer player(*toolkit, hostsim::parsePanelScript(text));
    int32_t result = openPanel([&](ToolkitPanel &panel) {
      // The view's place and index are read inside the callback, while the panel is open and its
      // controls are laid out.
      areaX = ctl("eventViewCtl").areaX();
      areaY = ctl("eventViewCtl").areaY();
      viewIndex = ctl("eventViewCtl").index;
      // Everything recorded before this mark belongs to opening the panel. Without it the first
      // paint of the view would be counted as a redraw caused by the script.
      size_t mark = toolkit->ops.size();
      int32_t closed = player.play(panel);
      drawn.assign(toolkit->ops.begin() + static_cast<ptrdiff_t>(mark), toolkit->ops.end());
      return closed;
    });
    // A script that could not be played to its end would otherwise show up only as odd drawing or
    // a wrong result. This reports the player's own message.
    EXPECT_FALSE(player.fault()) << player.fault()->what();
    return result;
  }

  // The rows the event list view drew in `ops`: row number to its put frame
  // cell and its name cell, "put|name".
  std::map<int, std::string> rowsDrawn(const std::vector<PanelOp> &ops) const {
    std::map<int, std::string> puts, names, rows;
    // The view starts its text 2 pixels inside the drawing area, and the name column lies 250
    // pixels to the right of that.
    const int32_t x0 = areaX + 2;
    for (const PanelOp &op : ops) {
      if (op.op != "writeText") continue;
      // Undoes the layout: row text stands 2 pixels below the top of its row, and the header takes
      // the first row height. With rows 20 high, text at areaY + 42 gives offset 40 and so row 1.
      int32_t offset = op.y - areaY - 2;
      // Drops the header, whose offset is 0, and any text that does not stand on a row's text
      // line, such as labels of other controls.
      if (offset < hostsim::kRowHeight || offset % hostsim::kRowHeight != 0) continue;
      int row = offset / hostsim::kRowHeight - 1;
      // If a row is drawn more than once, the later text replaces the earlier one, so the maps end
      // up with what is finally on screen.
      if (op.x == x0) puts[row] = op.text;
      if (op.x == x0 + 250) names[row] = op.text;
    }
    // The put cells decide which rows exist. A row with a put frame but no name text still
    // appears, as "put|", because indexing the names map supplies an empty string.
    for (const auto &put : puts) rows[put.first] = put.second + "|" + names[put.first];
    return rows;
  }

  // The draw calls in `ops`, as "view MODE" for the event list and "other MODE" else.
  std::vector<std::string> drawCalls(const std::vector<PanelOp> &ops) const {
    std::vector<std::string> calls;
    for (const PanelOp &op : ops) {
      if (op.op != "drawControl") continue;
      // The tag of a drawControl operation is its draw mode. Calls for other controls are kept as
      // well, so comparing the whole list also proves that nothing else was redrawn.
      calls.push_back((op.control == viewIndex ? "view " : "other ") + std::to_string(op.tag));
    }
    return calls;
  }

  ScratchDir scratch;
  int32_t areaX = 0, areaY = 0;
  int viewIndex = -1;
};

// Builds a file through the real controls, loads it into a second instance, and then looks at the
// three requests made on the way. The selection, the kept names and the start folder are each
// checked at the step that could disturb them.
TEST_F(EventListFilePanel, SaveAndLoadButtonsAskTheRequesterAndTheScriptAnswers) {
  const std::string dir = scratch.path();
  // The event at frame 30 is added first and the one at 10 second, yet the file lists 10 first, so
  // the list is ordered by put frame. The End frame of 60 is not set again and carries over to the
  // second event. The requester answers walk.txt, and Save writes walk.evl.
  EXPECT_EQ(playScript("set Item type = Bone\npick Arm\nset Put frame = 30\nset End frame = 60\n"
                       "set X assign = X\nset toggle button 1 = on\npress Add Event\n"
                       "set Item type = Object\npick Box\nset Put frame = 10\n"
                       "set Play rate = 0.5\nset toggle button 1 = off\nset X assign = (none)\n"
                       "set H assign = H\nset float field 2 = -2\npress Add Event\n"
                       "click row 1\nfile " +
                       dir + "/walk.txt\npress Save\nok\n"),
            ACTIVATE_OK);
  // Written out by hand and not through evlText, so that the layout itself is pinned. In the
  // second event 9 is X (1) plus the World bit (8). The toggle puts that bit on all three words of
  // its group, hence the 8 and 8 that follow.
  const std::string walk =
      "1 2\n"
      "0 " +
      id(box) +
      "\n"
      "10 0 60 0.500000\n"
      "0 1.000000\n0 1.000000\n0 1.000000\n"
      "4 -2.000000\n0 1.000000\n0 1.000000\n"
      "1 " +
      id(arm) +
      "\n"
      "30 0 60 1.000000\n"
      "9 1.000000\n8 1.000000\n8 1.000000\n"
      "0 1.000000\n0 1.000000\n0 1.000000\n";
  EXPECT_EQ(readFile(scratch.file("walk.evl")), asWritten(walk));
  EXPECT_EQ(instance->selectedEvent, 1) << "Save leaves the selection";
  EXPECT_EQ(std::string(instance->filePath), dir + "/walk.evl");
  EXPECT_EQ(std::string(instance->fileDir), dir);

  // Another instance, holding five events, loads the file.
  MotionInstance *saved = instance;
  // The first instance stays reachable through `saved` as the reference for the comparison. From
  // here on the fixture's helpers act on the new one, because they work on `instance`.
  instance = static_cast<MotionInstance *>(createInstance());
  holdFive();
  MotionInstance before;
  // A copy of the raw bytes, taken after holdFive and before the load, so that whole records can
  // later be compared with memcmp.
  std::memcpy(&before, instance, sizeof before);
  EXPECT_EQ(playScript("file " + dir + "/walk.evl\npress Load\nok\n"), ACTIVATE_OK);
  ASSERT_EQ(instance->eventCount, 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // Exact comparison works after a trip through text because the rates and amplitudes used, 0.5,
    // -2 and 1, lose nothing at six decimals.
    EXPECT_TRUE(sameFileFields(instance->events[i], saved->events[i]));
    // Names stay with the position in the list: record 0 keeps "held 0" although it now refers to
    // the item the file gave it.
    EXPECT_STREQ(instance->events[i].itemName, before.events[i].itemName);
    EXPECT_EQ(instance->events[i].resolved, before.events[i].resolved);
  }
  EXPECT_EQ(0, std::memcmp(&instance->events[2], &before.events[2], 3 * sizeof(MotionEvent)))
      << "records past the new count keep what they held";
  // Record 2 was selected before. With two events left that index would point past the end of the
  // list, and the load clears the selection.
  EXPECT_EQ(instance->selectedEvent, -1);
  EXPECT_EQ(instance->enable, 1);
  EXPECT_EQ(std::string(instance->filePath), dir + "/walk.evl");

  // The folder the last request ended in is where the next opening's request starts.
  EXPECT_EQ(playScript("file cancel\npress Save\nok\n"), ACTIVATE_OK);
  // One Save from the first instance, then a Load and a cancelled Save from the second. A
  // cancelled request is recorded like any other.
  ASSERT_EQ(host->fileRequests.size(), 3u);
  // The second request starts with an empty folder although the first instance had already saved
  // into `dir`, since each instance keeps its own fileDir. The third comes from the instance that
  // has just loaded, and so starts in `dir`.
  const struct {
    const char *title, *nameText;
    std::string dirText;
  } requests[] = {{"Save EventList As...", ">*.evl", ""},
                  {"Load EventList As...", "<*.evl", ""},
                  {"Save EventList As...", ">*.evl", dir}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(host->fileRequests[i].title, requests[i].title);
    EXPECT_EQ(host->fileRequests[i].nameText, requests[i].nameText);
    EXPECT_EQ(host->fileRequests[i].dirText, requests[i].dirText);
  }
}

// Cancel has to restore the whole instance after a Save, an edit, a Load and another Save, while
// both files stay on disk with what the instance held at the time.
TEST_F(EventListFilePanel, CancelUndoesTheLoadButNotTheFilesSaveWrote) {
  const std::string dir = scratch.path();
  const std::vector<MotionEvent> held = {event(40, box), event(50, ball)};
  storeEvents(held);
  instance->selectedEvent = 1;
  // The path fields get values of their own before the snapshot, so that restoring them to empty
  // strings would be noticed.
  std::strcpy(instance->fileDir, "C:\\scenes");
  std::strcpy(instance->filePath, "C:\\scenes\\old.evl");
  MotionInstance before;
  std::memcpy(&before, instance, sizeof before);
  // Enable is 0 here and 1 in the instance, so the header of after.evl shows which of the two the
  // second Save wrote.
  const std::string three = evlText(
      0, {event(5, camera, ITEM_TYPE_CAMERA), event(15, light, ITEM_TYPE_LIGHT), event(25, rig)});
  writeFile(scratch.file("three.evl"), three);

  // The first Save runs before the edit and the second after the Load. The event added at frame 77
  // is therefore in neither file: it comes too late for the one and is replaced before the other.
  EXPECT_EQ(playScript("file " + dir +
                       "/before.evl\npress Save\n"
                       "set Put frame = 77\npress Add Event\nclick row 0\n"
                       "file " +
                       dir +
                       "/three.evl\npress Load\n"
                       "file " +
                       dir +
                       "/after.evl\npress Save\n"
                       "cancel\n"),
            ACTIVATE_OK);
  // Compares every byte of the struct, including records beyond eventCount, so anything the Load
  // left behind in an unused record would fail here too.
  EXPECT_EQ(0, std::memcmp(&before, instance, sizeof before))
      << "the list, selection, enable, fileDir and filePath all come back";
  EXPECT_EQ(readFile(scratch.file("before.evl")), asWritten(evlText(1, held)));
  EXPECT_EQ(readFile(scratch.file("after.evl")), asWritten(three))
      << "written from what the Load put in the instance, enable 0 included";
}

// While the panel is open the instance holds the enable value from the file, but the switch
// control still shows the value from when the panel opened. OK writes the control back, and the
// file's events stay.
TEST_F(EventListFilePanel, TheEnableSwitchOutranksALoadedEnableOnOk) {
  // In the first case the instance starts with 1, the file says 0, and OK ends with 1 and one
  // event. In the third, Cancel brings back both the 1 and the empty list.
  const struct {
    int32_t held, inFile;
    const char *close;
    int32_t after;
    int32_t eventsAfter;
  } cases[] = {
      {1, 0, "ok", 1, 1},
      {0, 1, "ok", 0, 1},
      {1, 0, "cancel", 1, 0},
  };
  const std::string dir = scratch.path();
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.inFile) + " in the file, " + c.close);
    instance->enable = c.held;
    // Each case starts from an empty list, so a count of 1 afterwards can only come from the file,
    // and a count of 0 from Cancel.
    instance->eventCount = 0;
    writeFile(scratch.file("one.evl"), evlText(c.inFile, {event(10, box)}));
    EXPECT_EQ(playScript("file " + dir +
                         "/one.evl\npress Load\n"
                         "file " +
                         dir + "/seen.evl\npress Save\n" + c.close + "\n"),
              ACTIVATE_OK);
    // Save writes the instance's field, which holds the file's value while open.
    std::string seen = readFile(scratch.file("seen.evl"));
    // Cuts at the first carriage return or newline, so the header compares equal with either line
    // ending. The case with 0 in the file expects "0 1".
    EXPECT_EQ(seen.substr(0, seen.find_first_of("\r\n")), std::to_string(c.inFile) + " 1");
    EXPECT_EQ(instance->enable, c.after);
    EXPECT_EQ(instance->eventCount, c.eventsAfter);
  }
}

// However the request ends, pressing Load redraws the view exactly once. Four answers leave the
// five events and the selection alone, and the fifth replaces them.
TEST_F(EventListFilePanel, LoadRedrawsTheViewWhateverTheRequesterAnswers) {
  const std::string dir = scratch.path();
  writeFile(scratch.file("three.evl"),
            evlText(1, {event(5, camera, ITEM_TYPE_CAMERA), event(15, light, ITEM_TYPE_LIGHT),
                        event(25, rig)}));
  // Put frames are padded to four characters. The names are those of the items, not the "held"
  // names in the records, because the view looks the item up by identifier.
  const std::map<int, std::string> five = {
      {0, " 100|Box"}, {1, " 101|Ball"}, {2, " 102|Box"}, {3, " 103|Ball"}, {4, " 104|Box"}};
  // The part before ".evl" is 252 bytes, so the extension and the terminator bring it to 257, one
  // more than the 256 allowed. The scratch path may be at most 251 bytes long, or the unsigned
  // subtraction would wrap.
  const std::string tooLong = dir + "/" + std::string(252 - dir.size() - 1, 'w') + ".evl";
  const struct {
    const char *what;
    std::string answer;  // script lines before "press Load"
    std::map<int, std::string> rows;
    int32_t selected;
  } cases[] = {
      {"the requester cancelled", "file cancel\n", five, 2},
      {"no answer at all", "", five, 2},
      {"a file that does not open", "file " + dir + "/no such folder/walk.evl\n", five, 2},
      {"a path too long for its extension", "file " + tooLong + "\n", five, 2},
      {"three events into five",
       "file " + dir + "/three.evl\n",
       {{0, "   5|Camera"}, {1, "  15|Key Light"}, {2, "  25|Rig"}},
       -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Restores the five events and the selection for each case, so a case does not depend on what
    // the previous one loaded.
    holdFive();
    MotionInstance before;
    std::memcpy(&before, instance, sizeof before);
    std::vector<PanelOp> drawn;
    EXPECT_EQ(playRecording(c.answer + "press Load\nok\n", drawn), ACTIVATE_OK);
    // Comparing the whole list demands a single refresh of the view and no redraw of another
    // control.
    EXPECT_EQ(drawCalls(drawn), std::vector<std::string>{"view " + std::to_string(MODE_REFRESH)});
    EXPECT_EQ(rowsDrawn(drawn), c.rows);
    EXPECT_EQ(instance->selectedEvent, c.selected);
    EXPECT_EQ(instance->eventCount, static_cast<int32_t>(c.rows.size()));
    // Records 3 and 4 lie past the three events of the file, so they must be unchanged whether the
    // load succeeded or not.
    EXPECT_EQ(0, std::memcmp(&instance->events[3], &before.events[3], 2 * sizeof(MotionEvent)))
        << "the two records the view no longer shows are left as they were";
  }
}

// For each unusable path Save and Load report one box apiece, name the path they tried, and leave
// the events alone.
TEST_F(EventListFilePanel, AChosenFileThatCannotBeUsedIsNamedInOneErrorBox) {
  const std::string dir = scratch.path();
  writeFile(scratch.file("plain"), "a file, not a folder");
  // A directory that already has the .evl name makes the final path exist without being a file
  // that can be opened for writing or reading.
  std::filesystem::create_directory(scratch.file("folder.evl"));
  // 252 bytes with no extension: ".evl" and the terminator make one too many.
  const std::string tooLong = dir + "/" + std::string(252 - dir.size() - 1, 'w');
  // The box names the path after the extension was replaced, so walk.txt is reported as walk.evl.
  // When no such path can be formed it names the answer itself.
  const struct {
    const char *what;
    std::string answer, named;  // what the requester answers, the path the box names
    bool load;                  // Load fails too
  } cases[] = {
      {"a folder that does not exist", dir + "/no such folder/walk.txt",
       dir + "/no such folder/walk.evl", true},
      {"below a regular file", dir + "/plain/walk.evl", dir + "/plain/walk.evl", true},
      {"a folder of that name", dir + "/folder.evl", dir + "/folder.evl", true},
      {"a path too long to form", tooLong, tooLong, true},
#ifdef VESTROW_FULL_DEVICE_FILE
      // Opens, but takes no text; read, it gives no number, and is a file.
      {"a full device", VESTROW_FULL_DEVICE_FILE, VESTROW_FULL_DEVICE_FILE, false},
#endif
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    holdFive();
    // A known earlier path makes it visible below whether the failed request replaced filePath.
    std::strcpy(instance->filePath, "C:\\scenes\\last.evl");
    MotionInstance before;
    std::memcpy(&before, instance, sizeof before);
    host->messages.clear();
    std::vector<PanelOp> drawn;
    EXPECT_EQ(playRecording("file " + c.answer + "\npress Save\n" +
                                (c.load ? "file " + c.answer + "\npress Load\n" : "") + "ok\n",
                            drawn),
              ACTIVATE_OK);
    // Two boxes when Load is pressed as well, one for each button. ASSERT stops here on a wrong
    // count, before the loop looks at the boxes.
    ASSERT_EQ(host->messages.size(), c.load ? 2u : 1u);
    for (const hostsim::MessageBox &box : host->messages) {
      EXPECT_TRUE(box.error);
      EXPECT_EQ(box.first, "can't open event list file.");
      EXPECT_EQ(box.second, c.named);
    }
    // Save draws nothing even when it fails. The one refresh comes from Load, which redraws after
    // a failure too.
    EXPECT_EQ(drawCalls(drawn),
              c.load ? std::vector<std::string>{"view " + std::to_string(MODE_REFRESH)}
                     : std::vector<std::string>{});
    // The comparison starts at `enable` and runs to the end of the struct. filePath changes in
    // most of these cases, so it has to lie ahead of that field for this to hold.
    EXPECT_EQ(0, std::memcmp(&before.enable, &instance->enable,
                             sizeof before - offsetof(MotionInstance, enable)))
        << "the list, the selection and the switch stay as they were";
    // filePath takes the derived path before the file is opened and keeps it if opening fails. A
    // path that cannot be formed leaves the old one in place.
    EXPECT_EQ(std::string(instance->filePath), c.answer == tooLong ? before.filePath : c.named);
  }
  EXPECT_EQ(readFile(scratch.file("plain")), "a file, not a folder");
  EXPECT_TRUE(std::filesystem::is_empty(scratch.file("folder.evl")));

  // A cancelled request tells nothing; without the message service nothing is shown.
  host->messages.clear();
  EXPECT_EQ(playScript("file cancel\npress Save\nfile cancel\npress Load\nok\n"), ACTIVATE_OK);
  EXPECT_TRUE(host->messages.empty());
  host->withhold(GLOBAL_MESSAGES);
  // Activation without the message service reports ACTIVATE_BAD_GLOBAL, yet the panel can still be
  // played. The same failing path as in the first case must then pass without a box.
  ASSERT_EQ(activateHandler(2, handler), ACTIVATE_BAD_GLOBAL);
  EXPECT_EQ(playScript("file " + cases[0].answer + "\npress Save\nfile " + cases[0].answer +
                       "\npress Load\nok\n"),
            ACTIVATE_OK);
  EXPECT_TRUE(host->messages.empty());
  // Gives the host its services back, undoing the withhold above.
  host->serveAll();
}

TEST_F(EventListFilePanel, ALoadKeepsNamesSoAnUnresolvedOneIsStillLookedUp) {
  // From the scene: "Ball" and a name that matches nothing, neither looked up yet.
  std::vector<std::string> block{"1 2"};
  for (const auto &source : {std::make_pair("Ball", "0 0 100 1.000000"),
                             std::make_pair("Nowhere", "200 0 100 1.000000")}) {
    block.insert(block.end(), {"0", source.first, source.second});
    // Inserts CHANNEL_COUNT copies of the same line: no channel assigned, amplitude 1.
    block.insert(block.end(), CHANNEL_COUNT, "0 1.000000");
  }
  // The file names other items by identifier: Box, and the camera.
  MotionEvent fromFile = event(0, box);
  fromFile.endFrame = 100;
  MotionEvent second = event(200, camera, ITEM_TYPE_CAMERA);
  second.endFrame = 100;
  writeFile(scratch.file("ids.evl"), evlText(1, {fromFile, second}));

  // The resolved flag decides. While it is 0, the next evaluation looks the kept name up and
  // replaces the identifier if it finds a match. Once it is 1 the name is no longer consulted, and
  // the identifier from the file stays.
  const struct {
    bool evaluatedBefore;
    ItemId first, second;  // the sources after the next evaluation
  } cases[] = {
      {false, ball, camera},  // the name wins over the file's Box; "Nowhere" keeps the camera
      {true, box, camera},    // already looked up: the file's identifiers stand
  };
  MotionAccess access{0x10000009u, 0, 0.0, targetParam, ignoreSetParam};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.evaluatedBefore ? "evaluated before" : "never evaluated");
    // A new instance for each case, because the flag set by an evaluation would carry over and
    // spoil the "never evaluated" state.
    instance = static_cast<MotionInstance *>(createInstance());
    hostsim::BlockReader reader(block);
    ASSERT_EQ(handler.load(instance, reader.state()), 0);
    // This looks both names up. "Nowhere" finds nothing, but it too counts as looked up from then
    // on, which is why the second case keeps the camera.
    if (c.evaluatedBefore) handler.evaluate(instance, &access);
    std::vector<PanelOp> drawn;
    EXPECT_EQ(playRecording("file " + scratch.path() + "/ids.evl\npress Load\nok\n", drawn),
              ACTIVATE_OK);
    EXPECT_EQ(rowsDrawn(drawn), (std::map<int, std::string>{{0, "   0|Box"}, {1, " 200|Camera"}}))
        << "the view shows the file's items";
    EXPECT_STREQ(instance->events[0].itemName, "Ball");
    EXPECT_STREQ(instance->events[1].itemName, "Nowhere");
    // The load itself neither sets nor clears the flag; it still tells whether an evaluation ran
    // before.
    EXPECT_EQ(instance->events[0].resolved, c.evaluatedBefore ? 1 : 0);

    handler.evaluate(instance, &access);
    // In the first case the view showed Box a moment ago, and the event now refers to the ball,
    // since its kept name was looked up only in this evaluation.
    EXPECT_EQ(instance->events[0].itemId, c.first);
    EXPECT_EQ(instance->events[1].itemId, c.second);
    EXPECT_EQ(instance->events[0].resolved, 1);
    EXPECT_EQ(instance->events[1].resolved, 1);
  }
}

}  // namespace
