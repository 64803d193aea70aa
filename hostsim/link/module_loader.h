// Opens a module file the way the host does: load the library, find its
// descriptor, check the sync word, call startup; shutdown and unload at the end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "hostsim/diagnostics.h"

namespace hostsim {

struct ServerInfo {
  std::string className;
  std::string serverName;
  ActivateFunc *activate = nullptr;
};

class LoadedModule {
 public:
  // Throws a Fault when the file is not a usable module: one cut short, of
  // the other build or of no module's kind (module_file_check.h, checked before
  // the system loads it), one that does not load ("cannot load PATH: why"), or, placed at the path,
  // one without a descriptor, with a bad sync word, whose startup fails, whose server table does
  // not end.
  static std::unique_ptr<LoadedModule> open(const std::string &path);
  ~LoadedModule();
  LoadedModule(const LoadedModule &) = delete;
  LoadedModule &operator=(const LoadedModule &) = delete;

  const ModuleDescriptor &descriptor() const { return *descriptor_; }
  int32_t startupResult() const { return startupResult_; }
  const std::vector<ServerInfo> &servers() const { return servers_; }
  // The first server of `className` (and `serverName` when given), or null.
  const ServerInfo *find(const std::string &className, const std::string &serverName = {}) const;
  const std::string &path() const { return path_; }

 private:
  LoadedModule() = default;

  std::string path_;
  void *library_ = nullptr;
  const ModuleDescriptor *descriptor_ = nullptr;
  int32_t startupResult_ = 0;
  std::vector<ServerInfo> servers_;
};

// The running program's own file, as the system names it.
std::string executablePath();
// The module file beside the running program (tests and the command ship with it).
std::string moduleBesideExecutable();

}  // namespace hostsim
