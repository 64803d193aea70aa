/*
 * Holds one scene together with the loaded module whose handler drives it, from reading to writing
 * back. The constructors put the scene into a Host and go through start(), which loads the module,
 * activates its handler and, when there is a scene file, attaches the file's blocks. bindings_
 * pairs instances with blocks of the file, and added_ holds those instanceOf() has made since.
 * saveInstances() has to run before writeScene() for the instances' state to be in what is
 * written.
 */
#include "tools/session/scene_session.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "hostsim/diagnostics.h"
#include "hostsim/io/text_file.h"
#include "hostsim/scene/item_names.h"
#include "tools/activity.h"
#include "tools/commands.h"
#include "tools/session/kept_inputs.h"

namespace tools {

// The version is taken before the file is read, so a change made during the reading shows up in
// retakeText().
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
      throw fault.within(hostsim::inputName(scenePath));
    }
  };
  open(read(), modulePath);
}

SceneSession::SceneSession(const std::string &scenePath, std::string text,
                           std::shared_ptr<const TextAside> aside, const std::string &modulePath)
    : SceneSession(scenePath, std::move(text), modulePath, hostsim::TextKept::Settings) {
  aside_ = std::move(aside);
}

std::unique_ptr<SceneSession> SceneSession::withTextAside(const std::string &scenePath,
                                                          const std::string &modulePath,
                                                          const std::string &asideFolder) {
  std::string text = [&] {
    Activity reading("reading " + scenePath);
    return hostsim::readTextFile(scenePath, hostsim::SCENE_MAX_FILE, "a scene file",
                                 hostsim::SizeBound::StreamsOnly);
  }();
  // Made before the next statement moves the text away.
  auto aside = std::make_shared<const TextAside>(text, asideFolder);
  return std::make_unique<SceneSession>(scenePath, std::move(text), std::move(aside), modulePath);
}

// The scene and hasFile_ have to be in place before start(), which attaches the blocks at its end.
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
  std::string path = moduleFileOf(modulePath);
  module_ = hostsim::LoadedModule::open(path);
  const hostsim::ServerInfo *server = module_->find(CLASS_ITEM_MOTION_HANDLER);
  if (!server) throw CommandError(path + " has no " CLASS_ITEM_MOTION_HANDLER " server");
  serverName_ = server->serverName;
  int32_t result = host_->activateHandler(*module_);
  if (result != ACTIVATE_OK) {
    throw CommandError(path + ": the motion handler did not activate (result " +
                       std::to_string(result) + ")");
  }
  // Comes after activation, because attach() hands out the host's handler table.
  if (hasFile_) attach();
}

void SceneSession::attach() {
  const HandlerTable *table = &host_->handler();
  const std::string name = serverName_;
  // Blocks stored under another server's name resolve to null, so this module's table is not given
  // to them.
  auto resolve = [table, name](const std::string &server) -> const HandlerTable * {
    return server == name ? table : nullptr;
  };
  try {
    hostsim::attachHandlers(file_, host_->scene, resolve, bindings_);
  } catch (const hostsim::Fault &fault) {
    throw fault.within(hostsim::inputName(scenePath_));
  }
}

// The old instances go first, and both lists are emptied because their entries point at them. A
// pointer obtained from instanceOf() must not be used after this call.
void SceneSession::restoreHandlers(hostsim::HandlerBlockEdits edits) {
  hostsim::destroyHandlers(host_->scene);
  bindings_.clear();
  added_.clear();
  file_.restoreHandlerBlockEdits(std::move(edits));
  try {
    attach();
  } catch (const hostsim::Fault &fault) {
    throw CommandError(fault.what());
  }
}

void SceneSession::writeScene(hostsim::TextSink &out) {
  if (!aside_) {
    file_.write(out);
    return;
  }
  // The lines given back are read from the text set aside a piece at a time
  // as they are written, where the edits' places can be found in it.
  try {
    // Only a logic_error leads on to the second way; other exceptions reach the caller.
    file_.write(out, [this](uint64_t offset, char *data, size_t size) {
      aside_->read(offset, data, size);
    });
    return;
  } catch (const std::logic_error &) {
  }
  // Otherwise the whole text comes back for the writing.
#ifdef __GLIBC__
  // What was freed since goes back to the system first: the text comes back
  // in pages of its own, which the heap's free room cannot give.
  malloc_trim(0);
#endif
  file_.retakeText(aside_->text());
  // The lines go back however the writing ends.
  struct GiveBack {
    hostsim::SceneFile &file;
    ~GiveBack() { file.releaseTextAgain(); }
  } giveBack{file_};
  file_.write(out);
}

// Instances are destroyed while the host and the module's code are still there; the module goes
// last.
SceneSession::~SceneSession() {
  if (host_) hostsim::destroyHandlers(host_->scene);
  host_.reset();
  module_.reset();
}

void SceneSession::dropKeys() {
  for (hostsim::Item &item : host_->scene.items()) {
    // Swapped with an empty vector because clear() would keep the memory.
    for (hostsim::Envelope &channel : item.channels) std::vector<hostsim::Key>().swap(channel.keys);
  }
#ifdef __GLIBC__
  malloc_trim(0);  // the keys' pages, back to the system, not kept for this process's next use
#endif
}

// Brings back the lines of a file whose text was not kept whole. The scene loses its keys for it,
// so whatever needs them, such as sampling, must come before.
void SceneSession::retakeText() {
  if (!hasFile_ || file_.lines().whole()) return;
  dropKeys();
  const std::string changed = scenePath_ + " changed after it was read: run the command again";
  if (!sceneVersion_ || hostsim::regularFileVersion(scenePath_) != sceneVersion_) {
    throw CommandError(changed);
  }
  try {
    file_.retakeText(hostsim::readTextFile(scenePath_, hostsim::SCENE_MAX_FILE, "a scene file",
                                           hostsim::SizeBound::StreamsOnly));
  } catch (const hostsim::Fault &) {
    // The file could be read before, so a failure now counts as a change.
    throw CommandError(changed);
  }
  // Checked again, as the file may have changed while it was being read.
  if (hostsim::regularFileVersion(scenePath_) != sceneVersion_) throw CommandError(changed);
}

std::vector<ItemId> SceneSession::drivenItems() const {
  std::vector<ItemId> items;
  for (const hostsim::Item &item : host_->scene.items()) {
    for (const hostsim::AttachedHandler &handler : item.handlers) {
      if (handler.table == &host_->handler()) {
        items.push_back(item.id);
        // One match is enough: an item with two such handlers is listed once.
        break;
      }
    }
  }
  return items;
}

ItemId SceneSession::findItem(const std::string &name) const {
  // Most names are typed right and held once: those need no list.
  const hostsim::Item *only = nullptr;
  size_t matches = 0;
  for (const hostsim::Item &item : host_->scene.items()) {
    if (item.name == name && matches++ == 0) only = &item;
  }
  // No match or several are left to findNamedItem, whose fault becomes the command's error.
  if (matches == 1) return only->id;
  std::vector<hostsim::NamedItem> items;
  items.reserve(host_->scene.items().size());
  for (const hostsim::Item &item : host_->scene.items()) {
    items.push_back({item.id, item.name, hostsim::kindName(item.kind)});
  }
  try {
    return hostsim::findNamedItem(items, name, "the scene");
  } catch (const hostsim::Fault &fault) {
    throw CommandError(fault.what());
  }
}

// Gives the item's instance, making one when it has none. The new one is attached to the item, so
// the next call finds it, and noted in added_ with SIZE_MAX for "no block yet".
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
    // An entry that has its block is skipped, so saving twice adds one block, not two.
    if (binding.block == SIZE_MAX) {
      binding.block = file_.addHandlerBlock(binding.item, serverName_, {});
      if (binding.block == SIZE_MAX) throw CommandError("cannot add a block for the new instance");
      // Copied after the block is set, so that saveHandlers gets its place in the file.
      bindings_.push_back(binding);
    }
  }
  hostsim::saveHandlers(file_, bindings_);
}

}  // namespace tools
