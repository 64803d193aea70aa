// The module file as the host first sees it: descriptor words and server table.
#include <gtest/gtest.h>

#include "hostsim/files/stored_block.h"
#include "tests/support/loaded_module.h"

namespace {

using testing_support::loadedModule;

// The words are compared whole, so a change to the module's descriptor has to be made here as
// well.
TEST(ModuleDescriptor, CarriesTheSyncWordVersionAndMachineType) {
  const ModuleDescriptor &d = loadedModule().descriptor();
  EXPECT_EQ(d.syncWord, 0x04121994u);
  EXPECT_EQ(d.systemVersion, 2u);
  EXPECT_EQ(d.machineType, 0x300u);
  EXPECT_EQ(loadedModule().startupResult(), 4);
}

// Entries are checked by index, so swapping the two servers fails even though both share one
// server name.
TEST(ModuleDescriptor, ListsTheHandlerThenTheInterfaceThenEnds) {
  const ServerEntry *servers = loadedModule().descriptor().servers;
  EXPECT_STREQ(servers[0].className, "ItemMotionHandler");
  EXPECT_STREQ(servers[0].serverName, "ZR_Vestrow");
  EXPECT_NE(servers[0].activate, nullptr);
  EXPECT_STREQ(servers[1].className, "ItemMotionInterface");
  EXPECT_STREQ(servers[1].serverName, "ZR_Vestrow");
  EXPECT_STREQ(servers[0].serverName, hostsim::kVestrowServerName)
      << "the name the host side stores and looks for the module's blocks under";
  EXPECT_NE(servers[1].activate, nullptr);
  // With the names equal, the class name and the activation function are what tell the entries
  // apart.
  EXPECT_NE(servers[0].activate, servers[1].activate);
  // The table carries no count here; an entry with all three fields null marks its end.
  EXPECT_EQ(servers[2].className, nullptr);
  EXPECT_EQ(servers[2].serverName, nullptr);
  EXPECT_EQ(servers[2].activate, nullptr);
}

}  // namespace
