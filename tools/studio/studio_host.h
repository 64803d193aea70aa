// The studio's host thread: the one thread that runs the module, as a host's
// own thread does. It takes the page's requests from the host queue one at a
// time: opening an item's settings panel (the module's activateInterface, as
// the panel command runs it, with a StudioPanelDriver as the person), saving
// the scene, quitting. After a panel closes with OK it writes the instances'
// new blocks into the scene held in memory, evaluates the scene again and
// publishes the page's new model; nothing reaches a file before Save.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tools/export/object_meshes.h"
#include "tools/session/frame_range.h"
#include "tools/session/scene_session.h"
#include "tools/studio/studio_board.h"
#include "tools/studio/studio_disk.h"
#include "tools/studio/studio_model.h"
#include "tools/studio/studio_panel_driver.h"
#include "tools/studio/studio_queue.h"

namespace tools {

struct StudioSettings {
  std::string scenePath;   // the scene read
  std::string savePath;    // where Save writes unless the page names a file
  std::string recordPath;  // where each panel session's script goes; empty: nowhere
  std::string modulePath;  // the module a reload loads; empty: the one beside this program
  FrameRange range;        // the frames the page shows
  std::string contentDir;  // the folder object files are named from; empty: the scene's
};

class StudioHost : public PanelHost {
 public:
  StudioHost(std::unique_ptr<SceneSession> session, StudioSettings settings, HostQueue &queue,
             StudioBoard &board);

  // Publishes the scene's model and the studio's state for the pages.
  void publish();
  // Serves requests until the studio quits.
  void run();

  void showPanel(const nlohmann::json &panel, std::shared_ptr<const std::string> picture) override;
  bool quitsNow(const StudioRequest &quit, StudioReply &reply) override;
  void panelActed() override;

 private:
  void serve(const std::shared_ptr<HostQueue::Pending> &pending);
  void answerAfterState(const std::shared_ptr<HostQueue::Pending> &pending,
                        const StudioReply &reply);
  void openPanel(const std::shared_ptr<HostQueue::Pending> &pending);
  void panelClosed(const StudioPanelDriver &driver, ItemId item, int frame);
  StudioReply save(const nlohmann::json &body);
  // Why Save may not write `path` now, or nothing: a file that is no regular
  // file, one another program changed since the studio read or saved it, one
  // that exists and is not the file the studio saves to.
  std::optional<StudioReply> refusalToSave(const std::string &path, const nlohmann::json &body);
  // The scene read again from its file, the studio's edits dropped.
  StudioReply reload();
  // The scene before the last OK that changed it (`back`), or after the last undone.
  StudioReply undo(bool back);
  // From now on the file Save writes is `path`, as it is now on disk.
  void watchSaved(const std::string &path);
  // The scene as it stands: its handler blocks and their edits.
  hostsim::HandlerBlockEdits sceneNow() const;
  // Reads the scene file again; throws what the read throws.
  void readScene();
  // The page's model of the scene as it moves now: items, motion, lanes, glTF;
  // made again from what the last one shows where only blocks changed, else
  // (`whole`, or the scene's items changed) whole.
  void publishModel(bool whole = false);
  void readMeshes();
  void publishState();
  nlohmann::json state() const;
  ItemId itemOf(const nlohmann::json &body) const;
  // Keeps a closed panel's script for the page, and in the record file.
  void keepScript(ItemId item, int frame, const std::vector<std::string> &lines);
  std::string recordFile(int number) const;

  std::unique_ptr<SceneSession> session_;
  // The objects' meshes, read from their files with the scene: edits change
  // event lists, never which object an item loads.
  SceneMeshes meshes_;
  StudioSettings settings_;
  HostQueue &queue_;
  StudioBoard &board_;
  std::vector<ItemId> items_;  // the model's items, in its order
  // The scenes below differ from the one read in their handler blocks alone.
  hostsim::HandlerBlockEdits saved_;  // the scene as its file holds it
  std::string savedPath_;
  FileStamp savedStamp_;  // what savedPath_ held when it was read or saved
  DiskWatch watch_;
  bool unsaved_ = false;
  nlohmann::json panel_;  // the open panel; null when none is
  std::string script_;    // the last closed panel's script
  int scripts_ = 0;       // panel sessions closed
  // The last version of the panels shown: the next panel's go on from it.
  unsigned panelVersions_ = 0;
  unsigned modelVersion_ = 0;
  std::shared_ptr<const StudioModel> model_;  // the model last published
  hostsim::HandlerBlockEdits shownScene_;     // the scene as the model last published shows it
  bool previewed_ = false;                    // the open panel's edits were shown before it closed
  hostsim::HandlerBlockEdits beforePanel_;    // the scene when the open panel opened
  // The scene before each OK that changed it, the last latest, and the
  // scenes undone, the last undone latest.
  std::vector<hostsim::HandlerBlockEdits> undo_, redo_;
  std::string notice_;       // the latest thing done, for the page's status line
  bool signalled_ = false;   // an interrupt asked to quit over unsaved changes
  std::string interrupted_;  // what that interrupt was warned of, for the page
  bool quitting_ = false;
};

}  // namespace tools
