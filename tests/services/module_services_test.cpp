// A live instance after a later activation failed: the service that activation
// could not get is stored as null, and every use of it is skipped safely.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/link/state_lines.h"
#include "tests/support/record/panel_fixture.h"

namespace {

using testing_support::PanelTest;
using testing_support::readFile;
using testing_support::ScratchDir;

// What the target wrote through setParam, over every evaluation.
int setParamCalls = 0;
void HOST_CALL ownParam(int32_t, double, double out[3]) {
  out[0] = out[1] = out[2] = 0;
}
void HOST_CALL countSetParam(int32_t, const double[3]) {
  ++setParamCalls;
}

class NullServices : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    hand = scene.add(hostsim::ItemKind::Object, "Hand", box);
  }

  // A fresh instance loaded with one event driven by "Hand", then evaluated
  // while every service is there.
  void loadAndEvaluate() {
    instance = static_cast<MotionInstance *>(createInstance());
    std::vector<std::string> block{"1 1", "0", "Hand", "0 0 100 1.000000", "9 1.000000"};
    block.insert(block.end(), CHANNEL_COUNT - 1, "0 1.000000");
    hostsim::BlockReader reader(block);
    ASSERT_EQ(handler.load(instance, reader.state()), 0);
    setParamCalls = 0;
    handler.evaluate(instance, &access);
    ASSERT_EQ(setParamCalls, 2);
    ASSERT_EQ(instance->events[0].itemId, hand);
    ASSERT_EQ(instance->lastSourceItem, hand);
  }

  std::vector<ItemId> usedItems() {
    const ItemId *list = handler.listUsedItems(instance);
    std::vector<ItemId> items;
    for (int i = 0; i < USED_ITEMS_LENGTH && list[i] != 0; ++i) items.push_back(list[i]);
    return items;
  }

  std::string savedName() {
    hostsim::BlockWriter writer;
    EXPECT_EQ(handler.save(instance, writer.state()), 0);
    return writer.lines().size() > 2 ? writer.lines()[2] : "";
  }

  MotionAccess access{0, 0, 0.5, ownParam, countSetParam};
  ItemId hand = 0;
};

TEST_F(NullServices, ALiveInstanceSkipsEveryUseOfTheServiceALaterActivationLacked) {
  const struct {
    const char *withheld;
    bool evaluates;       // the target is driven
    bool chainOfParents;  // listUsedItems climbs past the source
    const char *saved;    // the name line save writes
    bool infoBox;         // Add with a put frame in use tells the user
    bool fileWritten;     // Save asks the requester and writes
  } cases[] = {
      {GLOBAL_ITEM_INFO, false, false, "Hand", true, true},
      {GLOBAL_SCENE_INFO, false, true, "Hand 2", true, true},
      {GLOBAL_MESSAGES, true, true, "Hand 2", false, true},
      {GLOBAL_FILE_REQUEST, true, true, "Hand 2", true, false},
  };
  ScratchDir scratch;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.withheld);
    host->serveAll();
    ASSERT_EQ(activateHandler(2, handler), ACTIVATE_OK);
    scene.find(hand)->name = "Hand";
    loadAndEvaluate();
    // A rename shows which name save writes: the host's current one, or the one loaded.
    scene.find(hand)->name = "Hand 2";
    host->withhold(c.withheld);
    ASSERT_EQ(activateHandler(2, handler), ACTIVATE_BAD_GLOBAL);

    setParamCalls = 0;
    handler.evaluate(instance, &access);
    EXPECT_EQ(setParamCalls, c.evaluates ? 2 : 0);
    const std::vector<ItemId> chain =
        c.chainOfParents ? std::vector<ItemId>{hand, box} : std::vector<ItemId>{hand};
    EXPECT_EQ(usedItems(), chain);
    EXPECT_EQ(savedName(), c.saved);

    host->messages.clear();
    host->fileRequests.clear();
    const std::string path = scratch.file(std::string(c.withheld) + ".evl");
    EXPECT_EQ(playScript("set Put frame = 0\npress Add Event\nfile " + path +
                         "\npress Save\nfile cancel\npress Load\nok\n"),
              ACTIVATE_OK);
    EXPECT_EQ(host->messages.size(), c.infoBox ? 1u : 0u);
    EXPECT_EQ(instance->eventCount, 1) << "the put frame is in use either way";
    EXPECT_EQ(host->fileRequests.size(), c.fileWritten ? 2u : 0u);
    EXPECT_EQ(readFile(path).empty(), !c.fileWritten);
  }
  host->serveAll();
}

}  // namespace
