// A scene in the stand-in host with its Vestrow instances live: the scene file
// read, the module loaded and its handler activated, one instance created and
// loaded from each of the module's blocks and attached to its item.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/files/handler_blocks.h"
#include "hostsim/files/scene_file.h"
#include "hostsim/io/file_version.h"
#include "hostsim/io/text_sink.h"
#include "hostsim/link/module_loader.h"
#include "hostsim/stand_in_host.h"
#include "tools/session/text_aside.h"

namespace tools {

class SceneSession {
 public:
  // Reads `scenePath` and loads the module at `modulePath` (empty: the one
  // beside this program), keeping what `kept` says of the file's text (all of
  // it for a session that writes the file back). Throws CommandError with one
  // clear line.
  SceneSession(const std::string &scenePath, const std::string &modulePath,
               hostsim::TextKept kept = hostsim::TextKept::All);
  // The same for a scene file's `text` read before, from `scenePath`.
  SceneSession(const std::string &scenePath, std::string text, const std::string &modulePath,
               hostsim::TextKept kept = hostsim::TextKept::All);
  // The same for a long session that writes the scene back (the studio): the
  // keys kept, not the lines of the motion and handler blocks, which `aside`
  // holds, the text read; writeScene() takes them back from it.
  SceneSession(const std::string &scenePath, std::string text,
               std::shared_ptr<const TextAside> aside, const std::string &modulePath);
  // A scene that comes from no file (the built-in one): nothing to write back.
  SceneSession(hostsim::Scene scene, const std::string &modulePath);
  // Reads `scenePath` ("-": standard input) for a session as above, its text
  // set aside in `asideFolder` (TextAside).
  static std::unique_ptr<SceneSession> withTextAside(const std::string &scenePath,
                                                     const std::string &modulePath,
                                                     const std::string &asideFolder);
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
  // The scene file's version as it was before it was read; none for a scene
  // from no regular file. Another process may read the file again only while
  // it is at this version.
  const std::optional<hostsim::FileVersion> &sceneVersion() const { return sceneVersion_; }
  // The name the module's motion handler serves under, as blocks name it.
  const std::string &serverName() const { return serverName_; }
  const std::vector<hostsim::HandlerBinding> &bindings() const { return bindings_; }

  // For a command done with evaluating the scene: gives its keys back to the
  // system, the items and the file's lines kept. Nothing is evaluated after.
  void dropKeys();
  // For a session that kept the keys, not the lines, and is done with the
  // keys: drops them and reads the scene file's text again, so that the file
  // can be written. Throws CommandError, the session as it was but for its
  // keys, when the file is no longer the one read.
  void retakeText();

  // The text set aside for writeScene(); null for a session that keeps its
  // text whole or none.
  const std::shared_ptr<const TextAside> &textAside() const { return aside_; }
  // Writes the scene as it stands, edits and all, for a session that keeps
  // its text whole or sets it aside: the lines set aside are taken back for
  // the writing and given back after. Throws OutputError from `out`, or from
  // a scratch file that cannot be read.
  void writeScene(hostsim::TextSink &out);
  // Puts the file's handler blocks back as `edits` (taken from this session's
  // file) say, and the instances with them: those attached now are destroyed,
  // and one is created and loaded from each of the module's blocks, as when
  // the scene was read. Throws CommandError, the instances made before kept,
  // when the module creates none for a block.
  void restoreHandlers(hostsim::HandlerBlockEdits edits);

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
  void attach();

  std::unique_ptr<hostsim::LoadedModule> module_;
  std::unique_ptr<hostsim::Host> host_;
  hostsim::SceneFile file_;
  bool hasFile_ = false;
  std::string scenePath_;
  std::optional<hostsim::FileVersion> sceneVersion_;
  std::shared_ptr<const TextAside> aside_;
  std::string serverName_;
  std::vector<hostsim::HandlerBinding> bindings_;
  std::vector<hostsim::HandlerBinding> added_;  // instances made for items without a block
};

}  // namespace tools
