// The built vestrow.p, loaded once per test program the way the host loads it,
// with a scene and host services around it for each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hostsim/link/host_services.h"
#include "hostsim/link/module_loader.h"
#include "hostsim/scene/scene.h"
#include "tests/support/violations.h"

namespace testing_support {

// The module file of this build, loaded on first use and kept for the program's life.
hostsim::LoadedModule &loadedModule();

// A fresh scene and host per test, with the motion handler activated.
class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Activates the handler server into `table`; returns the activation result.
  int32_t activateHandler(int32_t version, HandlerTable &table);
  // A new instance from the activated handler, destroyed at the end of the test.
  void *createInstance();

  FailOnViolation failOnViolation;
  hostsim::Scene scene;
  std::unique_ptr<hostsim::HostServices> host;
  HandlerTable handler{};

 private:
  std::vector<void *> instances_;
};

// A folder of its own under the system's temporary folder, removed afterwards.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A third-party scene file the tests read, from tests/data/scenes.
std::string testScene(const std::string &name);

std::string readFile(const std::string &path);
// The names in `folder`, sorted.
std::vector<std::string> namesIn(const std::string &folder);
// `text` with the line ends this platform's text mode writes (CRLF on Windows).
std::string asWritten(const std::string &text);
void writeFile(const std::string &path, const std::string &content);

}  // namespace testing_support
