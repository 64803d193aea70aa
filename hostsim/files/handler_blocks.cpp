/*
 * Turns a scene file's handler blocks into live instances, writes their state back and destroys
 * them. Bindings hold raw instance pointers that destroyHandlers does not reset, so saving has to
 * come before it. Blocks that got no binding keep their lines when saving.
 */
#include "hostsim/files/handler_blocks.h"

#include <algorithm>
#include <numeric>

#include "hostsim/diagnostics.h"
#include "hostsim/link/state_lines.h"

namespace hostsim {

void attachHandlers(const SceneFile &file, Scene &scene, const HandlerResolver &resolve,
                    std::vector<HandlerBinding> &bindings) {
  const std::vector<HandlerBlock> &blocks = file.handlerBlocks();
  // Several handlers on one item run in slot order, whatever the file's order.
  std::vector<size_t> order(blocks.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Sorts indices, not blocks, and keeps file order among equal slots: slots 2, 1, 1 give the
  // order 1, 2, 0.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return blocks[a].slot < blocks[b].slot; });
  for (size_t b : order) {
    const HandlerBlock &block = blocks[b];
    if (file.isRemoved(b)) continue;
    Item *item = scene.find(block.item);
    const HandlerTable *table = resolve ? resolve(block.serverName) : nullptr;
    // Checked before create, so no instance is made that has no item to hold it.
    if (item == nullptr || table == nullptr) continue;
    void *instance = table->create();
    if (instance == nullptr) {
      throw Fault(block.serverName + " could not create an instance",
                  "line " + std::to_string(block.pluginLine + 1));
    }
    BlockReader reader(block.lines);
    table->load(instance, reader.state());
    item->handlers.push_back({block.serverName, table, instance});
    // Stores b, the block's index in the file, not its place in the sorted order, because
    // saveHandlers looks blocks up by it.
    bindings.push_back({block.item, b, table, instance});
  }
}

void saveHandlers(SceneFile &file, const std::vector<HandlerBinding> &bindings) {
  for (const HandlerBinding &binding : bindings) {
    // A block may have been removed since it was attached; its instance lives on until
    // destroyHandlers.
    if (file.isRemoved(binding.block)) continue;
    BlockWriter writer;
    binding.table->save(binding.instance, writer.state());
    file.setHandlerLines(binding.block, writer.lines());
  }
}

void destroyHandlers(Scene &scene) {
  for (Item &item : scene.items()) {
    for (AttachedHandler &handler : item.handlers) {
      if (handler.table != nullptr && handler.instance != nullptr) {
        handler.table->destroy(handler.instance);
      }
    }
    // With the list emptied, a second call finds nothing left to destroy.
    item.handlers.clear();
  }
}

}  // namespace hostsim
