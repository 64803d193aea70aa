// The completion scripts are made from the command tree: every command and
// option the parser knows is offered, and bash completes as a user types.
#include "tools/shell_completion.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/loaded_module.h"
#include "tests/support/run_host.h"

namespace {

using testing_support::runHost;
using testing_support::ScratchDir;
using testing_support::shellQuoted;

#ifndef _WIN32
// What bash offers for the words typed so far (the last one being completed).
std::string bashOffers(const std::string &script, const std::string &line) {
  ScratchDir dir;
  testing_support::writeFile(dir.file("complete.bash"), script);
  std::string probe = "source " + shellQuoted(dir.file("complete.bash")) +
                      "; COMP_WORDS=(vestrow-host " + line +
                      "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                      "[[ \"" +
                      line +
                      "\" == *' ' ]] && { COMP_WORDS+=(''); COMP_CWORD=$((COMP_CWORD + 1)); }; "
                      "_vestrow_host; printf '%s\\n' \"${COMPREPLY[@]}\"";
  testing_support::writeFile(dir.file("probe.bash"), probe);
  FILE *pipe = popen(("bash " + shellQuoted(dir.file("probe.bash"))).c_str(), "r");
  std::string out;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST(ShellCompletion, BashCompletesCommandsOptionsAndTheirValues) {
  testing_support::CommandRun script = runHost("completion bash");
  ASSERT_EQ(script.status, 0) << script.output;
  const struct {
    std::string line;
    std::string offered;
  } cases[] = {
      {"ba", "bake\n"},          {"bake --fr", "--frames\n"}, {"bake -", "-h\n"},  // among the rest
      {"help ins", "inspect\n"}, {"completion f", "fish\n"},  {"studio --no-", "--no-browser\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    std::string offered = bashOffers(script.output, c.line);
    EXPECT_NE(offered.find(c.offered), std::string::npos) << offered;
  }
  // A value that is no file is not completed as one; a file option is.
  EXPECT_EQ(bashOffers(script.output, "bake x.lws --frames "), "\n");
  EXPECT_NE(bashOffers(script.output, "bake x.lws --module " VESTROW_SOURCE_DIR "/READ"), "\n");
}

TEST(ShellCompletion, EveryShellHasEveryCommand) {
  for (const char *shell : {"bash", "zsh", "fish"}) {
    SCOPED_TRACE(shell);
    testing_support::CommandRun script = runHost(std::string("completion ") + shell);
    ASSERT_EQ(script.status, 0) << script.output;
    for (const char *word :
         {"bake", "inspect", "export", "view", "completion", "frames", "quiet"}) {
      EXPECT_NE(script.output.find(word), std::string::npos) << word;
    }
    EXPECT_EQ(script.output.find("bake-worker"), std::string::npos);
  }
  // Each shell reads its script without a fault (scripts/install-deps installs zsh and fish).
  ScratchDir dir;
  const std::pair<const char *, const char *> readers[] = {
      {"bash", "bash -n"}, {"zsh", "zsh -n"}, {"fish", "fish --no-execute"}};
  for (const auto &[shell, reader] : readers) {
    std::string file = dir.file(std::string("completion.") + shell);
    testing_support::writeFile(file, runHost(std::string("completion ") + shell).output);
    EXPECT_EQ(std::system((std::string(reader) + " " + shellQuoted(file)).c_str()), 0) << shell;
  }
}

// What fish offers for a line typed so far.
std::string fishOffers(const std::string &script, const std::string &line) {
  ScratchDir dir;
  testing_support::writeFile(dir.file("vestrow-host.fish"), script);
  std::string command = "fish -c " + shellQuoted("source " + dir.file("vestrow-host.fish") +
                                                 "; complete -C " + shellQuoted(line));
  FILE *pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST(ShellCompletion, FishCompletesCommandsOptionsAndTheirValues) {
  testing_support::CommandRun script = runHost("completion fish");
  ASSERT_EQ(script.status, 0) << script.output;
  const struct {
    std::string line;
    std::string offered;
  } cases[] = {
      {"vestrow-host ba", "bake\tEvaluate every item"},
      {"vestrow-host bake --fr", "--frames\tFIRST:LAST"},
      {"vestrow-host bake -", "-j\tN worker processes"},
      {"vestrow-host completion ", "zsh\t"},
      {"vestrow-host help ins", "inspect"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    std::string offered = fishOffers(script.output, c.line);
    EXPECT_NE(offered.find(c.offered), std::string::npos) << offered;
  }
  // The tool's own options are not a command's.
  EXPECT_EQ(fishOffers(script.output, "vestrow-host bake --vers"), "");
}
#endif

}  // namespace
