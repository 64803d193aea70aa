// What activation stores, seen from inside the module.
#include <gtest/gtest.h>

#include <string>

#include "module/handler.h"
#include "module/host_services.h"

namespace {

// These objects are told apart by address alone; the tests never read their contents.
ItemInfo fakeItemInfo;
SceneInfo fakeSceneInfo;
Messages fakeMessages;
int32_t HOST_CALL fakeFileRequest(const char *, char *, char *, char *, int32_t) { return 0; }
std::string withheld;

// The withheld name is tested before the known ones, so a service that exists can still be
// answered with null, as a host lacking it would.
void *HOST_CALL fakeGlobal(const char *name, int32_t) {
  std::string key = name;
  if (key == withheld) return nullptr;
  if (key == GLOBAL_ITEM_INFO) return &fakeItemInfo;
  if (key == GLOBAL_SCENE_INFO) return &fakeSceneInfo;
  if (key == GLOBAL_MESSAGES) return &fakeMessages;
  if (key == GLOBAL_FILE_REQUEST) return reinterpret_cast<void *>(fakeFileRequest);
  return nullptr;
}

TEST(HandlerActivation, StoresEachServiceAsItArrivesAndStopsAtTheFirstMissing) {
  // The order has to match the one in which activation asks for its services, since the
  // expectations below treat a smaller index as already stored.
  const char *order[] = {GLOBAL_ITEM_INFO, GLOBAL_SCENE_INFO, GLOBAL_MESSAGES,
                         GLOBAL_FILE_REQUEST};
  for (int missing = 0; missing < 4; ++missing) {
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
    HandlerTable table{};
    // The table entries are expected even though activation fails, so filling the table must not
    // depend on the services being found.
    EXPECT_EQ(activateHandler(2, fakeGlobal, &table), ACTIVATE_BAD_GLOBAL);
    EXPECT_EQ(table.create, create);
    EXPECT_EQ(table.listUsedItems, listUsedItems);

    // With missing == 1, item info holds the fake, scene info holds the null that stopped
    // activation, and messages still holds the stale pointer because it was never asked for.
    EXPECT_EQ(hostItemInfo, missing > 0 ? &fakeItemInfo : nullptr);
    EXPECT_EQ(hostSceneInfo, missing > 1 ? &fakeSceneInfo : missing == 1 ? nullptr : &staleSceneInfo);
    EXPECT_EQ(hostMessages, missing > 2 ? &fakeMessages : missing == 2 ? nullptr : &staleMessages);
    EXPECT_EQ(hostFileRequest, nullptr);
  }
  withheld.clear();
  HandlerTable table{};
  EXPECT_EQ(activateHandler(3, fakeGlobal, &table), ACTIVATE_OK);
  EXPECT_EQ(hostFileRequest, fakeFileRequest);
}

}  // namespace
