// `vestrow-host panel` run as a user runs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "hostsim/module_loader.h"
#include "tests/support/loaded_module.h"

#ifndef _WIN32
namespace {

using testing_support::ScratchDir;

// Holds the outcome of one run of the program, filled by runHost and read by the tests. The status
// stays -1 when popen fails; otherwise it is the raw wait status from pclose, which is 0 only
// after a normal exit with code 0, so compare it with 0 and not with a particular exit code.
struct CommandRun {
  int status = -1;
  std::string output;  // stdout and stderr together
};

CommandRun runHost(const std::string &arguments) {
  std::string module = hostsim::moduleBesideExecutable();
  std::string folder = module.substr(0, module.find_last_of('/'));
  // Only the program's path is quoted here; callers quote their own arguments for the shell. popen
  // reads stdout alone, so 2>&1 is what brings error messages into the output.
  std::string command = "'" + folder + "/vestrow-host' " + arguments + " 2>&1";
  CommandRun run;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  // pclose waits for the program to end, so a picture it writes is finished before a test reads
  // it.
  run.status = pclose(pipe);
  return run;
}

TEST(PanelCommand, PlaysTheExampleScriptAndWritesThePicture) {
  ScratchDir dir;
  std::string png = dir.file("panel.png");
  CommandRun run = runHost("panel --item Ball --script '" VESTROW_SOURCE_DIR
                           "/examples/three-events.panel' --png '" +
                           png + "'");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("closed with OK"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("enable 1, 3 events, selected 1"), std::string::npos) << run.output;
  EXPECT_EQ(testing_support::readFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST(PanelCommand, ReportsAScriptErrorWithItsLineAndWritesNothing) {
  ScratchDir dir;
  std::string script = dir.file("bad.panel");
  std::string png = dir.file("panel.png");
  testing_support::writeFile(script, "set Put frame = 10\nset Item type = Tree\nok\n");
  CommandRun run = runHost("panel --script '" + script + "' --png '" + png + "'");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find(script + " line 2: choice beside \"Item type\" has no option \"Tree\""),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(testing_support::readFile(png).empty());
}

TEST(PanelCommand, NamesAnItemTheSceneDoesNotHave) {
  CommandRun run = runHost("panel --item Nobody");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("the scene has no item \"Nobody\""), std::string::npos) << run.output;
}

}  // namespace
#endif
