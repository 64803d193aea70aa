#include "tools/session/scene_session.h"

#include <cstdio>
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "hostsim/diagnostics.h"
#include "hostsim/io/text_file.h"
#include "tools/activity.h"
#include "tools/commands.h"

namespace tools {

SceneSession::SceneSession(const std::string &scenePath, const std::string &modulePath,
                           hostsim::TextKept kept)
    : scenePath_(scenePath), sceneVersion_(hostsim::regularFileVersion(scenePath)) {
  Activity reading("reading " + scenePath);
  open(hostsim::readSceneFile(scenePath, hostsim::SCENE_MAX_FILE, kept), modulePath);
}

SceneSession::SceneSession(const std::string &scenePath, std::string text,
                           const std::string &modulePath, hostsim::TextKept kept)
    : scenePath_(scenePath) {
  Activity reading("reading " + scenePath);
  auto read = [&] {
    try {
      return hostsim::readSceneText(std::move(text), kept);
    } catch (const hostsim::Fault &fault) {
      throw fault.within(scenePath);
    }
  };
  open(read(), modulePath);
}

void SceneSession::open(hostsim::SceneRead read, const std::string &modulePath) {
  host_ = std::make_unique<hostsim::Host>();
  host_->scene = std::move(read.scene);
  file_ = std::move(read.file);
  hasFile_ = true;
  start(modulePath);
}

SceneSession::SceneSession(hostsim::Scene scene, const std::string &modulePath) {
  host_ = std::make_unique<hostsim::Host>();
  host_->scene = std::move(scene);
  start(modulePath);
}

void SceneSession::start(const std::string &modulePath) {
  std::string path = modulePath.empty() ? hostsim::moduleBesideExecutable() : modulePath;
  module_ = hostsim::LoadedModule::open(path);
  const hostsim::ServerInfo *server = module_->find(CLASS_ITEM_MOTION_HANDLER);
  if (!server) throw CommandError(path + " has no " CLASS_ITEM_MOTION_HANDLER " server");
  serverName_ = server->serverName;
  int32_t result = host_->activateHandler(*module_);
  if (result != ACTIVATE_OK) {
    throw CommandError(path + ": the motion handler did not activate (result " +
                       std::to_string(result) + ")");
  }
  if (!hasFile_) return;
  const HandlerTable *table = &host_->handler();
  const std::string name = serverName_;
  auto resolve = [table, name](const std::string &server) -> const HandlerTable * {
    return server == name ? table : nullptr;
  };
  try {
    hostsim::attachHandlers(file_, host_->scene, resolve, bindings_);
  } catch (const hostsim::Fault &fault) {
    throw fault.within(scenePath_);
  }
}

SceneSession::~SceneSession() {
  if (host_) hostsim::destroyHandlers(host_->scene);
  host_.reset();
  module_.reset();
}

void SceneSession::dropKeys() {
  for (hostsim::Item &item : host_->scene.items()) {
    for (hostsim::Envelope &channel : item.channels) std::vector<hostsim::Key>().swap(channel.keys);
  }
#ifdef __GLIBC__
  malloc_trim(0);  // the keys' pages, back to the system, not kept for this process's next use
#endif
}

void SceneSession::retakeText() {
  if (!hasFile_ || file_.lines().whole()) return;
  dropKeys();
  const std::string changed = scenePath_ + " changed after it was read: run the command again";
  if (!sceneVersion_ || hostsim::regularFileVersion(scenePath_) != sceneVersion_) {
    throw CommandError(changed);
  }
  try {
    file_.retakeText(hostsim::readTextFile(scenePath_, hostsim::SCENE_MAX_FILE, "a scene file"));
  } catch (const hostsim::Fault &) {
    throw CommandError(changed);
  }
  if (hostsim::regularFileVersion(scenePath_) != sceneVersion_) throw CommandError(changed);
}

std::vector<ItemId> SceneSession::drivenItems() const {
  std::vector<ItemId> items;
  for (const hostsim::Item &item : host_->scene.items()) {
    for (const hostsim::AttachedHandler &handler : item.handlers) {
      if (handler.table == &host_->handler()) {
        items.push_back(item.id);
        break;
      }
    }
  }
  return items;
}

ItemId SceneSession::findItem(const std::string &name) const {
  for (const hostsim::Item &item : host_->scene.items()) {
    if (item.name == name) return item.id;
  }
  if (name.size() == 8 && name.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
    ItemId id = static_cast<ItemId>(std::strtoul(name.c_str(), nullptr, 16));
    if (host_->scene.find(id)) return id;
  }
  throw CommandError("the scene has no item named \"" + name + "\"");
}

void *SceneSession::instanceOf(ItemId id) {
  hostsim::Item *item = host_->scene.find(id);
  if (!item) throw CommandError("no such item");
  for (const hostsim::AttachedHandler &handler : item->handlers) {
    if (handler.table == &host_->handler()) return handler.instance;
  }
  const HandlerTable &table = host_->handler();
  void *instance = table.create();
  if (!instance) throw CommandError("the motion handler could not create an instance");
  item->handlers.push_back({serverName_, &table, instance});
  added_.push_back({id, SIZE_MAX, &table, instance});
  return instance;
}

void SceneSession::saveInstances() {
  if (!hasFile_) return;
  for (hostsim::HandlerBinding &binding : added_) {
    if (binding.block == SIZE_MAX) {
      binding.block = file_.addHandlerBlock(binding.item, serverName_, {});
      if (binding.block == SIZE_MAX) throw CommandError("cannot add a block for the new instance");
      bindings_.push_back(binding);
    }
  }
  hostsim::saveHandlers(file_, bindings_);
}

}  // namespace tools
