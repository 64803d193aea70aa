// The README's commands run as printed, from a folder that holds the examples,
// and do what the README says they do.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/loaded_module.h"
#include "tests/support/run_host.h"

#ifndef _WIN32
namespace {

using testing_support::readFile;

// Every vestrow-host command the README shows: the lines of its sh blocks
// (continuations joined) and its inline code that starts with the command.
std::vector<std::string> readmeCommands() {
  std::string text = readFile(VESTROW_SOURCE_DIR "/README.md");
  std::vector<std::string> commands;
  const std::string program = "vestrow-host ";
  bool inShell = false;
  std::string pending;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.rfind("```", 0) == 0) {
      inShell = line == "```sh";
      continue;
    }
    if (inShell) {
      pending += line;
      if (!pending.empty() && pending.back() == '\\') {
        pending.pop_back();
        continue;
      }
      if (pending.rfind(program, 0) == 0) commands.push_back(pending.substr(program.size()));
      pending.clear();
      continue;
    }
    for (size_t at = line.find("`" + program); at != std::string::npos;
         at = line.find("`" + program, at + 1)) {
      size_t close = line.find('`', at + 1);
      if (close == std::string::npos) break;
      commands.push_back(line.substr(at + 1 + program.size(), close - at - 1 - program.size()));
    }
  }
  return commands;
}

TEST(Readme, EveryCommandRunsAsPrinted) {
  testing_support::ScratchDir dir;
  std::filesystem::create_directory_symlink(VESTROW_SOURCE_DIR "/examples", dir.file("examples"));
  std::vector<std::string> commands = readmeCommands();
  ASSERT_FALSE(commands.empty());
  for (const std::string &command : commands) {
    testing_support::CommandRun run = testing_support::runHostIn(dir.path(), command);
    EXPECT_EQ(run.status, 0) << command << "\n" << run.output;
    EXPECT_EQ(run.output.find("info box"), std::string::npos) << command << "\n" << run.output;
  }
  // The panel example gives the follower its events: the example scene, byte for byte.
  EXPECT_EQ(readFile(dir.file("arm-with-events.lws")),
            readFile(VESTROW_SOURCE_DIR "/examples/arm-follow.lws"));
}

}  // namespace
#endif
