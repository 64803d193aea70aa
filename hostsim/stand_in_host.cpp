/*
 * Fills one handler table from a module's server, then creates instances through it and attaches
 * each to a scene item, keeping their pointers so the destructor can hand them back to destroy.
 */
#include "hostsim/stand_in_host.h"

namespace hostsim {

Host::Host() = default;

Host::~Host() {
  for (void *instance : instances_) {
    if (handler_.destroy) handler_.destroy(instance);
  }
}

int32_t Host::activateHandler(const LoadedModule &module, int32_t version) {
  const ServerInfo *server = module.find(CLASS_ITEM_MOTION_HANDLER);
  if (!server || !server->activate) return -1;
  serverName_ = server->serverName;
  services.makeCurrent();
  return server->activate(version, services.globalFunc(), &handler_);
}

void *Host::attachHandler(ItemId id) {
  Item *item = scene.find(id);
  // handler_ starts zeroed, so before any activation create is null and the attach stops here.
  if (!item || !handler_.create) return nullptr;
  void *instance = handler_.create();
  if (!instance) return nullptr;
  instances_.push_back(instance);
  item->handlers.push_back({serverName_, &handler_, instance});
  return instance;
}

}  // namespace hostsim
