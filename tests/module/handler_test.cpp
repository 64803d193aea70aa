// The motion handler's activation and small operations, through the loaded module.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/motion_instance.h"
#include "tests/support/loaded_module.h"

namespace {

using testing_support::ModuleTest;

// Tests the handler that activateHandler hands out: which versions it accepts, which host globals
// it asks for, and then its create, copy, description and listUsedItems operations on instances
// made through it. Tables can be prefilled with the byte 0xA5, so that a rejected activation can
// be shown to have written nothing and an accepted one to have filled each slot. The host's call
// log serves as the second witness, and it must be cleared before a step whose calls are to be
// counted.
HandlerTable sentinelTable() {
  HandlerTable table;
  std::memset(&table, 0xA5, sizeof table);
  return table;
}

std::vector<std::string> globalsAsked(const hostsim::HostServices &host) {
  std::vector<std::string> names;
  for (const hostsim::HostCall &call : host.calls) {
    if (call.op == "global") names.push_back(call.text);
  }
  return names;
}

class HandlerActivation : public ModuleTest {};

TEST_F(HandlerActivation, VersionsOutsideTwoToThreeTouchNothing) {
  // 1 and 4 lie directly outside the accepted range, and 0 and -1 further below it.
  for (int32_t version : {0, 1, 4, -1}) {
    HandlerTable table = sentinelTable();
    HandlerTable before = table;
    host->clearCalls();
    EXPECT_EQ(activateHandler(version, table), ACTIVATE_BAD_VERSION) << version;
    EXPECT_EQ(0, std::memcmp(&table, &before, sizeof table)) << version;
    // The version has to be checked before any global is requested, otherwise a refused activation
    // would leave calls in the log.
    EXPECT_TRUE(host->calls.empty()) << version;
  }
}

TEST_F(HandlerActivation, VersionsTwoAndThreeFillTheSameTable) {
  // The two tables start from different bytes, 0xA5 and zero. A slot that activation left
  // unwritten would therefore differ between them and fail the memcmp below.
  HandlerTable two = sentinelTable();
  HandlerTable three{};
  host->clearCalls();
  EXPECT_EQ(activateHandler(2, two), ACTIVATE_OK);
  // Checked before the second activation, whose own requests would be added to the same log. The
  // order of the names counts too.
  EXPECT_EQ(globalsAsked(*host), (std::vector<std::string>{"LW Item Info", "LW Scene Info",
                                                           "Info Messages", "File Request"}));
  EXPECT_EQ(activateHandler(3, three), ACTIVATE_OK);
  EXPECT_EQ(0, std::memcmp(&two, &three, sizeof two));
  EXPECT_EQ(0, std::memcmp(&two, &handler, sizeof two));
  // Reads the table as an array of pointers, which holds only while HandlerTable consists of
  // nothing else. Slots are reported counting from 1.
  for (size_t slot = 0; slot < sizeof two / sizeof(void *); ++slot) {
    EXPECT_NE(reinterpret_cast<void **>(&two)[slot], nullptr) << "slot " << slot + 1;
  }
}

class HandlerOperations : public ModuleTest {};

TEST_F(HandlerOperations, CreateGivesTheDefaults) {
  auto *instance = static_cast<MotionInstance *>(createInstance());
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->enable, 1);
  EXPECT_EQ(instance->eventCount, 0);
  EXPECT_EQ(instance->selectedEvent, -1);
  EXPECT_STREQ(instance->fileDir, "");
  EXPECT_STREQ(instance->filePath, "");
  // Covers the whole array and not only the events in use, which are none here. Play rate and
  // amplitudes must be 1.0, so an instance filled with zeros would not do.
  for (const MotionEvent &event : instance->events) {
    EXPECT_EQ(event.putFrame, 0);
    EXPECT_EQ(event.startFrame, 0);
    EXPECT_EQ(event.endFrame, 0);
    EXPECT_EQ(event.playRate, 1.0);
    EXPECT_EQ(event.itemType, 0);
    EXPECT_EQ(event.itemId, 0u);
    EXPECT_EQ(event.resolved, 0);
    EXPECT_STREQ(event.itemName, "");
    for (int n = 0; n < CHANNEL_COUNT; ++n) {
      EXPECT_EQ(event.assign[n], 0);
      EXPECT_EQ(event.amplitude[n], 1.0);
    }
  }
  EXPECT_TRUE(host->calls.empty()) << "create reads nothing from the host";
}

TEST_F(HandlerOperations, CopyIsWholeAndIndependent) {
  auto *from = static_cast<MotionInstance *>(createInstance());
  auto *to = static_cast<MotionInstance *>(createInstance());
  // The values are spread over flags, an event past the first, strings, the selection and the used
  // items, so a copy that handled only some of the fields would be caught.
  from->enable = 0;
  from->eventCount = 2;
  from->events[1].putFrame = 44;
  std::strcpy(from->events[1].itemName, "Arm Bone");
  std::strcpy(from->fileDir, "C:\\scenes");
  from->selectedEvent = 1;
  from->lastSourceItem = 0x10000003u;
  from->usedItems[3] = 0x40000001u;
  EXPECT_EQ(handler.copy(from, to), 0);
  EXPECT_EQ(0, std::memcmp(from, to, sizeof(MotionInstance)));

  // A snapshot of the destination. The source is changed afterwards, and the destination must
  // still equal the snapshot.
  MotionInstance atCopy = *to;
  from->events[1].putFrame = 45;
  from->events[1].itemName[0] = 'X';
  from->fileDir[0] = 'D';
  from->eventCount = 3;
  EXPECT_EQ(0, std::memcmp(&atCopy, to, sizeof(MotionInstance)));
}

TEST_F(HandlerOperations, DescriptionIsTheSameTextForEveryInstance) {
  createInstance();
  const char *first = handler.description();
  EXPECT_STREQ(first, "Vestrow ver1.04c");
  // A second instance is made between the two calls to show that the text does not depend on how
  // many exist.
  createInstance();
  EXPECT_STREQ(handler.description(), "Vestrow ver1.04c");
}

class UsedItems : public ModuleTest {
 protected:
  // Puts the source straight into a fresh instance, so no evaluation is needed. The list ends at
  // the first zero, and the length bound keeps the loop inside the array if that zero is missing.
  std::vector<ItemId> listFor(ItemId source) {
    auto *instance = static_cast<MotionInstance *>(createInstance());
    instance->lastSourceItem = source;
    const ItemId *list = handler.listUsedItems(instance);
    EXPECT_EQ(list, instance->usedItems) << "the list lives in the instance";
    std::vector<ItemId> items;
    for (int i = 0; i < USED_ITEMS_LENGTH && list[i] != 0; ++i) items.push_back(list[i]);
    return items;
  }
};

TEST_F(UsedItems, NoSourceGivesAnEmptyList) {
  // Here lastSourceItem keeps the value create gave it, while listFor(0) below writes the zero
  // itself.
  auto *instance = static_cast<MotionInstance *>(createInstance());
  EXPECT_EQ(handler.listUsedItems(instance)[0], 0u);
  EXPECT_TRUE(listFor(0).empty());
}

TEST_F(UsedItems, ASourceComesWithItsParents) {
  ItemId root = scene.add(hostsim::ItemKind::Object, "root");
  ItemId arm = scene.add(hostsim::ItemKind::Object, "arm", root);
  ItemId bone = scene.add(hostsim::ItemKind::Bone, "hand", 0, arm);
  // A bone without a parent bone hangs from its object.
  EXPECT_EQ(listFor(bone), (std::vector<ItemId>{bone, arm, root}));
  EXPECT_EQ(listFor(arm), (std::vector<ItemId>{arm, root}));
}

TEST_F(UsedItems, ALongChainStopsAtFifteenThenZero) {
  std::vector<ItemId> chain;
  ItemId parent = 0;
  // Builds levels 0 to 20, each the child of the one before. The list from level 20 must then hold
  // levels 20 down to 6.
  for (int i = 0; i < 21; ++i) {
    parent = scene.add(hostsim::ItemKind::Object, "level " + std::to_string(i), parent);
    chain.push_back(parent);
  }
  // The deepest item and its 14 nearest ancestors.
  std::vector<ItemId> expected(chain.rbegin(), chain.rbegin() + 15);
  // The raw list is read here instead of going through listFor, because slot 15 itself has to be
  // checked as the terminator.
  auto *instance = static_cast<MotionInstance *>(createInstance());
  instance->lastSourceItem = chain.back();
  const ItemId *list = handler.listUsedItems(instance);
  EXPECT_EQ(std::vector<ItemId>(list, list + 15), expected);
  EXPECT_EQ(list[15], 0u);
  // The source needs no lookup and each of its 14 ancestors needs one, so the climb has to stop
  // without asking for a parent it has no room for.
  EXPECT_EQ(host->countCalls("parent"), 14u);
}

}  // namespace
