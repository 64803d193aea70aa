// A scene in the stand-in host with its Vestrow instances live: the scene file
// read, the module loaded and its handler activated, one instance created and
// loaded from each of the module's blocks and attached to its item.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hostsim/files/handler_blocks.h"
#include "hostsim/files/scene_file.h"
#include "hostsim/link/module_loader.h"
#include "hostsim/stand_in_host.h"

namespace tools {

class SceneSession {
 public:
  // Reads `scenePath` and loads the module at `modulePath` (empty: the one
  // beside this program). Throws CommandError with one clear line.
  SceneSession(const std::string &scenePath, const std::string &modulePath);
  // The same for a scene file's `text` read before, from `scenePath`.
  SceneSession(const std::string &scenePath, std::string text, const std::string &modulePath);
  // A scene that comes from no file (the built-in one): nothing to write back.
  SceneSession(hostsim::Scene scene, const std::string &modulePath);
  ~SceneSession();
  SceneSession(const SceneSession &) = delete;
  SceneSession &operator=(const SceneSession &) = delete;

  hostsim::Host &host() { return *host_; }
  hostsim::Scene &scene() { return host_->scene; }
  const hostsim::LoadedModule &module() const { return *module_; }
  // The scene's file; only for a session read from one.
  bool hasFile() const { return hasFile_; }
  hostsim::SceneFile &file() { return file_; }
  const std::string &scenePath() const { return scenePath_; }
  // The name the module's motion handler serves under, as blocks name it.
  const std::string &serverName() const { return serverName_; }
  const std::vector<hostsim::HandlerBinding> &bindings() const { return bindings_; }

  // Items carrying one of the module's instances, in scene order.
  std::vector<ItemId> drivenItems() const;
  // The item named `name` (the first of that name), or given by its hex id.
  ItemId findItem(const std::string &name) const;
  // The instance on `item`, creating and attaching one when it has none; a new
  // one is saved into a new block of the file by saveInstances().
  void *instanceOf(ItemId item);
  // Writes every instance's save output into its block of the file.
  void saveInstances();

 private:
  void open(hostsim::SceneRead read, const std::string &modulePath);
  void start(const std::string &modulePath);

  std::unique_ptr<hostsim::LoadedModule> module_;
  std::unique_ptr<hostsim::Host> host_;
  hostsim::SceneFile file_;
  bool hasFile_ = false;
  std::string scenePath_;
  std::string serverName_;
  std::vector<hostsim::HandlerBinding> bindings_;
  std::vector<hostsim::HandlerBinding> added_;  // instances made for items without a block
};

}  // namespace tools
