// The person at a settings panel in the studio: the toolkit's driver while the
// module's modal openPanel runs, on the host thread. It takes the page's
// pointer and keyboard actions from the host queue, lets the toolkit find what
// each falls on (hitTest), writes the line of a panel script that does it
// ("press Edit Event", "set Put frame = 25", "click y 30") and does that line
// as the script player does. So a person and a script cannot differ: the lines
// done are the session's script, and they replay with `vestrow-host panel`.
//
// A click on a number field gives the page the field to type into; what is
// typed there comes back as one action. A click on a popup or item list gives
// its entries; the entry chosen comes back as one action. A button press that
// makes the module ask for a file answers the page with the dialog's texts and
// takes the page's answer from the queue, as a host's file dialog waits for
// its person; the answer is kept as the script's `file` line before the press.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "hostsim/panel/panel_geometry.h"
#include "hostsim/panel/panel_script.h"
#include "hostsim/panel/panel_toolkit.h"
#include "hostsim/panel/panel_user.h"
#include "tools/studio/studio_queue.h"

namespace tools {

// What the driver asks of the studio around it.
class PanelHost {
 public:
  virtual ~PanelHost() = default;
  // Every page is shown the panel as it stands now: its state, and its
  // picture as PNG (null when it could not be drawn), which pages fetch by the
  // panel's version.
  virtual void showPanel(const nlohmann::json &panel,
                         std::shared_ptr<const std::string> picture) = 0;
  // A quit asked while the panel is open: true when the studio ends now (the
  // panel is then cancelled, as closing a host cancels its open panel);
  // `reply` answers the quit request either way.
  virtual bool quitsNow(const StudioRequest &quit, StudioReply &reply) = 0;
  // An action was done and answered, the panel still open: the scene may show
  // what the instance holds now.
  virtual void panelActed() {}
};

class StudioPanelDriver {
 public:
  // `item` names the panel's item for the page; `frame` is the frame it opened
  // at. The panel's versions go on from `versionsBefore`, the last of the
  // panels before it, so that a version names one picture for the studio's run.
  StudioPanelDriver(hostsim::PanelToolkit &toolkit, HostQueue &queue, PanelHost &host,
                    std::string item, int frame, unsigned versionsBefore);
  ~StudioPanelDriver();
  StudioPanelDriver(const StudioPanelDriver &) = delete;
  StudioPanelDriver &operator=(const StudioPanelDriver &) = delete;

  // The toolkit's driver: answers `opening` with the panel, then serves the
  // page until OK (1) or Cancel (0).
  int32_t run(hostsim::ToolkitPanel &panel, std::shared_ptr<HostQueue::Pending> opening);

  // The request that closed the panel, left for the studio to answer once it
  // has shown the new motion; null when a quit closed it.
  std::shared_ptr<HostQueue::Pending> closingRequest() const { return current_; }
  // The actions done, as lines of a panel script; the closing ok or cancel
  // is the last line once the panel closed.
  const std::vector<std::string> &lines() const { return lines_; }
  // The panel as the page shows it: its controls, the last boxes; the picture
  // drawn again into picture_.
  nlohmann::json panelState();
  // The last version a picture of this panel was drawn with.
  unsigned version() const { return version_; }

 private:
  // What one action of the page does; false when it closed the panel.
  bool act(const nlohmann::json &action);
  bool click(int32_t x, int32_t y);
  void typeInto(int32_t x, int32_t y, const std::string &text);
  void choose(int32_t x, int32_t y, long long option);
  // Does one script line on the panel; the reply says what it did.
  void perform(const std::string &line, const hostsim::ToolkitControl *control);
  // The name a script gives `control`, as the panel stands; throws when it has none.
  std::string scriptName(const hostsim::ToolkitControl &control);
  std::string scriptName(const hostsim::ToolkitControl &control,
                         const std::vector<hostsim::PanelUser::NamedControl> &named);
  nlohmann::json menuOf(const hostsim::PanelHit &hit);
  nlohmann::json controlsOf();
  bool askFile(const hostsim::FileRequestCall &request, std::string &path);
  // Answers the request in progress with the panel and `extra`.
  void reply(nlohmann::json extra = nlohmann::json::object());
  void refuse(int status, const std::string &why);
  void refuseOthers(const std::shared_ptr<HostQueue::Pending> &pending, const std::string &why);

  hostsim::PanelToolkit &toolkit_;
  hostsim::HostServices &services_;  // outlives the toolkit, which goes when the panel closes
  HostQueue &queue_;
  PanelHost &host_;
  std::string item_;
  int frame_;
  hostsim::PanelScriptPlayer player_;
  hostsim::ToolkitPanel *panel_ = nullptr;
  std::shared_ptr<HostQueue::Pending> current_;
  std::vector<std::string> lines_;
  std::vector<std::string> fileLines_;  // answered during the action in progress
  nlohmann::json boxes_ = nlohmann::json::array();
  nlohmann::json fileDialog_;                   // null while no dialog is open
  nlohmann::json shown_;                        // the panel as last shown
  std::shared_ptr<const std::string> picture_;  // its picture, PNG; null when not drawn
  size_t messagesSeen_ = 0;
  unsigned version_ = 0;
  bool quitDuringDialog_ = false;
};

}  // namespace tools
