/*
 * Opens the built module once per test program and gives a test a host, an activated handler and
 * instances that are cleaned up for it. The handler table filled in at set-up is what
 * createInstance and TearDown call through, so activation has to succeed before either is of use.
 * The rest are file helpers: scratch folders, sorted listings and reads and writes that leave
 * bytes untouched.
 */
#include "tests/support/loaded_module.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace testing_support {

hostsim::LoadedModule &loadedModule() {
  static std::unique_ptr<hostsim::LoadedModule> module = [] {
    std::unique_ptr<hostsim::LoadedModule> opened;
    try {
      opened = hostsim::LoadedModule::open(hostsim::moduleBesideExecutable());
    } catch (const hostsim::Fault &fault) {
      // Every test here needs the module: none can run without it.
      std::fprintf(stderr, "cannot open the module: %s\n", fault.what());
      std::abort();
    }
    return opened;
  }();
  return *module;
}

void ModuleTest::SetUp() {
  host = std::make_unique<hostsim::HostServices>(scene);
  ASSERT_EQ(activateHandler(HANDLER_VERSION_MAX, handler), ACTIVATE_OK);
  // Drops what activation recorded, so a test's list of calls starts empty.
  host->clearCalls();
}

void ModuleTest::TearDown() {
  // Instances are destroyed while the host still exists, since the module was activated with the
  // host's global function.
  for (void *instance : instances_) handler.destroy(instance);
  instances_.clear();
  host.reset();
}

int32_t ModuleTest::activateHandler(int32_t version, HandlerTable &table) {
  const hostsim::ServerInfo *server = loadedModule().find(CLASS_ITEM_MOTION_HANDLER);
  EXPECT_NE(server, nullptr);
  if (!server) return -1;
  return server->activate(version, host->globalFunc(), &table);
}

void *ModuleTest::createInstance() {
  void *instance = handler.create();
  // A failed creation is not recorded, so tear-down never hands null to destroy.
  if (instance) instances_.push_back(instance);
  return instance;
}

ScratchDir::ScratchDir() {
  std::random_device seed;
  std::filesystem::path base = std::filesystem::temp_directory_path();
  for (;;) {
    std::filesystem::path candidate = base / ("vestrow-test-" + std::to_string(seed()));
    // False means the folder already exists, perhaps from another test run; the loop then draws a
    // new number, so a folder is never shared. Other errors throw.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate.generic_string();
      return;
    }
  }
}

ScratchDir::~ScratchDir() {
  // With an error code, remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string testScene(const std::string &name) {
  return VESTROW_SOURCE_DIR "/tests/data/scenes/" + name;
}

std::vector<std::string> namesIn(const std::string &folder) {
  std::vector<std::string> names;
  for (const std::filesystem::directory_entry &entry :
       std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order; sorting makes results repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

std::string asWritten(const std::string &text) {
#ifdef _WIN32
  std::string crlf;
  // On Windows "a\nb" becomes "a\r\nb", for comparison with bytes from readFile, which opens in
  // binary mode and translates nothing.
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return crlf;
#else
  return text;
#endif
}

void writeFile(const std::string &path, const std::string &content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

}  // namespace testing_support
