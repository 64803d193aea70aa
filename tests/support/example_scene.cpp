/*
 * Cuts the plugin block out of the example scene's text and puts a new one or nothing in its
 * place, and finds such a block in a parsed scene by its server name.
 */
#include "tests/support/example_scene.h"

#include "hostsim/files/stored_block.h"
#include "tests/support/loaded_module.h"

namespace testing_support {

const std::string kExampleScene = VESTROW_SOURCE_DIR "/examples/arm-follow.lws";

namespace {
const std::string kPluginLine =
    std::string("Plugin ItemMotionHandler 1 ") + hostsim::kVestrowServerName + "\n";
}

std::string exampleWithBlock(const std::vector<std::string> &lines) {
  std::string text = readFile(kExampleScene);
  size_t begin = text.find(kPluginLine);
  // Searching from the plugin line on skips any earlier plugin's EndPlugin. The marker's own
  // length is added so that it is cut too.
  size_t end = text.find("EndPlugin\n", begin) + std::string("EndPlugin\n").size();
  std::string block;
  if (!lines.empty()) {
    block = kPluginLine;
    for (const std::string &line : lines) block += line + "\n";
    block += "EndPlugin\n";
  }
  return text.substr(0, begin) + block + text.substr(end);
}

std::vector<std::string> vestrowBlockOf(const hostsim::SceneFile &file) {
  for (const hostsim::HandlerBlock &block : file.handlerBlocks()) {
    if (block.serverName == hostsim::kVestrowServerName) return block.lines;
  }
  return {};
}

}  // namespace testing_support
