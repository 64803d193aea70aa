// The stand-in host in one piece: a scene, the services a module reaches, the
// scene's motion, and motion handlers activated from a loaded module and
// attached to items.
#pragma once

#include <vector>

#include "host/host.h"
#include "hostsim/evaluation/motion.h"
#include "hostsim/link/host_services.h"
#include "hostsim/link/module_loader.h"
#include "hostsim/scene/scene.h"

namespace hostsim {

class Host {
 public:
  Host();
  // Destroys every instance attachHandler created.
  ~Host();
  Host(const Host &) = delete;
  Host &operator=(const Host &) = delete;

  // Activates `module`'s "ItemMotionHandler" server into handler(); returns the
  // activation result, or -1 when the module has no such server.
  int32_t activateHandler(const LoadedModule &module, int32_t version = HANDLER_VERSION_MAX);
  const HandlerTable &handler() const { return handler_; }
  // A new instance of the activated handler, attached to `item`'s next slot and
  // owned by this host; null when create failed or no handler is active.
  void *attachHandler(ItemId item);

  Scene scene;
  HostServices services{scene};
  Motion motion{scene, services};

 private:
  HandlerTable handler_{};
  std::string serverName_;
  std::vector<void *> instances_;
};

}  // namespace hostsim
