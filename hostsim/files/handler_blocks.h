// Motion handler blocks of a scene file and the instances they hold: each
// block a resolved server knows becomes an instance (create, then load from
// the block's lines) attached to its item; saving writes each instance's
// save output back into its block.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "hostsim/files/scene_file.h"
#include "hostsim/scene/scene.h"

namespace hostsim {

// The activated handler serving `serverName`, or null: its blocks stay text.
using HandlerResolver = std::function<const HandlerTable *(const std::string &serverName)>;

// An instance read from a block, and the block it is saved back into.
struct HandlerBinding {
  ItemId item = 0;
  size_t block = 0;  // index into SceneFile::handlerBlocks()
  const HandlerTable *table = nullptr;
  void *instance = nullptr;
};

// Creates and loads an instance for every block `resolve` knows, attaching
// them to their items in slot order. Throws a Fault placed at the block's
// Plugin line when a create returned null; what was attached before stays
// attached.
void attachHandlers(const SceneFile &file, Scene &scene, const HandlerResolver &resolve,
                    std::vector<HandlerBinding> &bindings);

// Puts each bound instance's save output into its block of `file`.
void saveHandlers(SceneFile &file, const std::vector<HandlerBinding> &bindings);

// Destroys every instance attached to the scene's items and empties their lists.
void destroyHandlers(Scene &scene);

}  // namespace hostsim
