// What the handler's activation asks of the host and stores, seen from inside
// the module: the services in their order, each stored as it arrives, up to
// the first the host does not have.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostsim/link/state_lines.h"
#include "model/motion_instance.h"
#include "module/handler.h"
#include "motion/evaluate.h"
#include "persist/scene_lines.h"
#include "services/module_services.h"

namespace {

using vestrow::activateHandler;
using vestrow::handler::create;
using vestrow::handler::destroy;
using vestrow::handler::evaluate;
using vestrow::handler::listUsedItems;
using vestrow::handler::save;

// The activation test compares only the addresses of these records, so their contents do not
// matter.
ItemInfo fakeItemInfo;
SceneInfo fakeSceneInfo;
Messages fakeMessages;
int32_t HOST_CALL fakeFileRequest(const char *, char *, char *, char *, int32_t) {
  return 0;
}
// The service that fakeGlobal answers with null. The test sets it before each failing activation
// and clears it for the complete one.
std::string withheld;
std::vector<std::string> asked;

void *HOST_CALL fakeGlobal(const char *name, int32_t) {
  std::string key = name;
  // Logged before the refusal, so the missing service is itself the last name in the list.
  asked.push_back(key);
  if (key == withheld) return nullptr;
  if (key == GLOBAL_ITEM_INFO) return &fakeItemInfo;
  if (key == GLOBAL_SCENE_INFO) return &fakeSceneInfo;
  if (key == GLOBAL_MESSAGES) return &fakeMessages;
  if (key == GLOBAL_FILE_REQUEST) return reinterpret_cast<void *>(fakeFileRequest);
  return nullptr;
}

TEST(ActivationServices, EachIsAskedAndStoredInTurnUntilTheFirstMissing) {
  const std::vector<std::string> order{GLOBAL_ITEM_INFO, GLOBAL_SCENE_INFO, GLOBAL_MESSAGES,
                                       GLOBAL_FILE_REQUEST};
  // Each round withholds one service. With missing at 1, two names are asked for, the item
  // information is the fake, the scene information becomes null and the messages keep their stale
  // address.
  for (size_t missing = 0; missing < order.size(); ++missing) {
    SCOPED_TRACE(order[missing]);
    // Marks what a previous activation left, to see which stores happened.
    ItemInfo staleItemInfo;
    SceneInfo staleSceneInfo;
    Messages staleMessages;
    hostItemInfo = &staleItemInfo;
    hostSceneInfo = &staleSceneInfo;
    hostMessages = &staleMessages;
    hostFileRequest = nullptr;

    withheld = order[missing];
    asked.clear();
    HandlerTable table{};
    EXPECT_EQ(activateHandler(2, fakeGlobal, &table), ACTIVATE_BAD_GLOBAL);
    // The table is filled all the same; the lookups stop at the missing one.
    EXPECT_EQ(table.create, create);
    EXPECT_EQ(table.listUsedItems, listUsedItems);
    // Reads the table as an array of pointers, so a new slot is checked without being named here.
    // This needs every member of HandlerTable to be one pointer in size.
    for (size_t slot = 0; slot < sizeof table / sizeof(void *); ++slot) {
      EXPECT_NE(reinterpret_cast<void **>(&table)[slot], nullptr) << "slot " << slot + 1;
    }
    EXPECT_EQ(asked, std::vector<std::string>(order.begin(), order.begin() + missing + 1));

    // A failed lookup must overwrite the old pointer with null, while services after it keep what
    // they had. The stale addresses tell these two outcomes apart.
    EXPECT_EQ(hostItemInfo, missing > 0 ? &fakeItemInfo : nullptr);
    EXPECT_EQ(hostSceneInfo, missing > 1    ? &fakeSceneInfo
                             : missing == 1 ? nullptr
                                            : &staleSceneInfo);
    EXPECT_EQ(hostMessages, missing > 2 ? &fakeMessages : missing == 2 ? nullptr : &staleMessages);
    // The file request comes last, so no failing round can store a real one: it is either never
    // reached or is the one withheld.
    EXPECT_EQ(hostFileRequest, nullptr);
  }
  withheld.clear();
  asked.clear();
  HandlerTable table{};
  EXPECT_EQ(activateHandler(3, fakeGlobal, &table), ACTIVATE_OK);
  EXPECT_EQ(asked, order);
  EXPECT_EQ(hostFileRequest, fakeFileRequest);
}

int setParamCalls = 0;
void HOST_CALL ownParam(int32_t, double, double out[3]) {
  out[0] = out[1] = out[2] = 0;
}
// Counts the writes to the target. Zero after evaluate means that neither position nor rotation
// was driven.
void HOST_CALL countSetParam(int32_t, const double[3]) {
  ++setParamCalls;
}

TEST(ActivationServices, WithoutAnyActivationTheOperationsUseNoService) {
  hostItemInfo = nullptr;
  hostSceneInfo = nullptr;
  hostMessages = nullptr;
  hostFileRequest = nullptr;
  auto *instance = static_cast<MotionInstance *>(create());
  ASSERT_NE(instance, nullptr);
  instance->eventCount = 1;
  MotionEvent &event = instance->events[0];
  event.endFrame = 100;
  event.itemId = 0x10000002u;
  // Already resolved, with its item id filled in, so the event does not depend on a lookup by
  // name.
  event.resolved = 1;
  event.assign[0] = ASSIGN_X;
  std::strcpy(event.itemName, "Hand");
  instance->lastSourceItem = 0x10000002u;

  MotionAccess access{0, 0, 0.5, ownParam, countSetParam};
  evaluate(instance, &access);
  EXPECT_EQ(setParamCalls, 0) << "the target keeps its own motion";
  const ItemId *used = listUsedItems(instance);
  EXPECT_EQ(used[0], 0x10000002u);
  // A zero id ends the list. Without item information there is no host to ask for parents, so it
  // follows the source directly.
  EXPECT_EQ(used[1], 0u) << "the chain ends at the source";
  hostsim::BlockWriter writer;
  save(instance, writer.state());
  // Stops the test on a wrong count, so that the index below stays within the lines.
  ASSERT_EQ(writer.lines().size(), 10u);
  EXPECT_EQ(writer.lines()[2], "Hand");
  destroy(instance);
}

}  // namespace
