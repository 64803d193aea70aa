/*
 * Runs the studio's requests one at a time on the host thread: opening panels, saving, undoing,
 * reloading and quitting. The scene lives in session_; snapshots of its handler blocks tell what
 * is unsaved, what the pages show and what undo brings back. After a change the model is published
 * first, then the state that names its version, and the request is answered after that where the
 * page will ask for the state. While a panel is open, openPanel() does not return, and its driver
 * is given the same queue to work from.
 */
#include "tools/studio/studio_host.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "hostsim/io/output_file.h"
#include "hostsim/text/host_text.h"
#include "hostsim/text/printable.h"
#include "tools/commands.h"
#include "tools/panel/panel_session.h"
#include "tools/studio/studio_model_maker.h"

namespace tools {

namespace {

using nlohmann::json;

// Empty when the folder cannot be read or its path does not fit the buffer.
std::string workingFolder() {
  char here[4096];
  return getcwd(here, sizeof here) ? here : "";
}

std::string fileName(const std::string &path) {
  return std::filesystem::path(path).filename().string();
}

// A path the page names for Save: a file on this machine, given as text.
std::string pathToSave(const json &body, const std::string &fallback) {
  // A missing or null path means the fallback, which save() sets to the file last saved to; a path
  // of the wrong type is refused instead of replaced.
  if (!body.is_object() || !body.contains("path") || body.at("path").is_null()) return fallback;
  if (!body.at("path").is_string()) throw CommandError("the path to save to is not a text");
  std::string path = body.at("path").get<std::string>();
  if (path.empty() || path == "-") throw CommandError("name a file to save the scene to");
  for (char c : path) {
    // The cast matters where char is signed: the bytes of a UTF-8 "é", 0xC3 and 0xA9, would be
    // negative and be taken for control bytes.
    if (static_cast<unsigned char>(c) < 0x20) throw CommandError("a path holds no control bytes");
  }
  if (path.size() > 4096) throw CommandError("that path is too long");
  return path;
}

}  // namespace

// Leaves the board without a model or a state: publish() has to follow before pages are served,
// and it also fills items_ and shownScene_.
StudioHost::StudioHost(std::unique_ptr<SceneSession> session, StudioSettings settings,
                       HostQueue &queue, StudioBoard &board)
    : session_(std::move(session)),
      settings_(std::move(settings)),
      queue_(queue),
      board_(board),
      watch_(board) {
  // A session runs for hours: nothing keeps a log of the module's calls.
  session_->host().services.logCalls = false;
  readMeshes();
  saved_ = sceneNow();
  unsaved_ = false;
  // The file Save writes is known as it is now: the scene read, or the --out
  // file named on the command line, which Save may replace while nothing
  // else changes it.
  watchSaved(settings_.savePath);
}

// Save and the watch get the same stamp, so what the pages are told of the file agrees with what
// refusalToSave() finds. The path also becomes the default for the next Save.
void StudioHost::watchSaved(const std::string &path) {
  savedPath_ = path;
  savedStamp_ = stampOf(path);
  watch_.watch(path, savedStamp_);
}

// Takes the handler blocks as the scene in memory holds them. What a module instance has changed
// shows here only after saveInstances().
hostsim::HandlerBlockEdits StudioHost::sceneNow() const {
  return session_->file().handlerBlockEdits();
}

// Each new session needs its call log turned off again, so it is done here and not left to the
// callers.
void StudioHost::readScene() {
  session_ = SceneSession::withTextAside(settings_.scenePath, settings_.modulePath,
                                         asideFolderFor(settings_.scenePath, settings_.savePath));
  session_->host().services.logCalls = false;
}

void StudioHost::publish() {
  publishModel();
  publishState();
}

void StudioHost::run() {
  while (!quitting_) serve(queue_.take());
  // Reached once quitsNow() has set quitting_. Closing the board then answers the pages that still
  // wait for a change.
  queue_.close();
  board_.close();
}

// Whatever a request throws becomes a 500 answer, so that one failed request does not end the loop
// in run(). Act and File come here only when no panel is open, as this function is busy inside
// openPanel() for as long as one is.
void StudioHost::serve(const std::shared_ptr<HostQueue::Pending> &pending) {
  const StudioRequest &request = pending->request();
  try {
    switch (request.call) {
      case StudioCall::OpenPanel:
        openPanel(pending);
        break;
      // The state each of these leaves is published before it is answered:
      // a page that asks for the state on the answer sees it.
      case StudioCall::Save:
        answerAfterState(pending, save(request.body));
        break;
      case StudioCall::Reload:
        answerAfterState(pending, reload());
        break;
      case StudioCall::Undo:
      case StudioCall::Redo:
        answerAfterState(pending, undo(request.call == StudioCall::Undo));
        break;
      case StudioCall::Quit: {
        StudioReply reply;
        quitsNow(request, reply);
        pending->answer(reply);
        break;
      }
      case StudioCall::Act:
        pending->answer(StudioReply::error(409, "no panel is open"));
        break;
      case StudioCall::File:
        pending->answer(StudioReply::error(409, "no file dialog is open"));
        break;
    }
  } catch (const std::exception &failure) {
    pending->answer(StudioReply::error(500, hostsim::hostTextToUtf8(failure.what())));
  }
}

void StudioHost::answerAfterState(const std::shared_ptr<HostQueue::Pending> &pending,
                                  const StudioReply &reply) {
  publishState();
  pending->answer(reply);
}

// The number is a position in items_, in the order of the model last published, and not an ItemId.
// With three items, 0 to 2 are accepted, and -1 and 3 are refused.
ItemId StudioHost::itemOf(const json &body) const {
  if (!body.is_object() || !body.contains("item") || !body.at("item").is_number_integer()) {
    throw CommandError("opening a panel needs the item's number");
  }
  long long index = body.at("item").get<long long>();
  if (index < 0 || index >= static_cast<long long>(items_.size())) {
    throw CommandError("the scene has no item " + std::to_string(index));
  }
  return items_[static_cast<size_t>(index)];
}

// Checks the request, then stays in openItemPanel() until the panel is gone. A bad item or frame
// is answered with 400 before anything is touched; a panel that cannot be opened gives 409.
void StudioHost::openPanel(const std::shared_ptr<HostQueue::Pending> &pending) {
  const json &body = pending->request().body;
  ItemId item;
  int frame = settings_.range.first;
  try {
    item = itemOf(body);
    if (body.contains("frame")) {
      const json &f = body.at("frame");
      if (!f.is_number_integer()) throw CommandError("the frame is not a whole number");
      // Compared as long long before the cast to int, so a huge number is refused instead of
      // wrapping into the range.
      long long wanted = f.get<long long>();
      if (wanted < settings_.range.first || wanted > settings_.range.last) {
        throw CommandError("frame " + std::to_string(wanted) + " is outside the scene's range");
      }
      frame = static_cast<int>(wanted);
    }
  } catch (const CommandError &refusal) {
    pending->answer(StudioReply::error(400, refusal.what()));
    return;
  }
  std::string name = session_->scene().find(item)->name;
  // The scene before the panel becomes the undo step if OK changes it, so it is taken before the
  // module runs.
  beforePanel_ = sceneNow();
  // The driver needs the toolkit, so the second callback builds it and the first one uses it. It
  // is declared out here so that its script and version can still be read when the panel has
  // closed.
  std::optional<StudioPanelDriver> driver;
  try {
    openItemPanel(
        *session_, item, frame,
        [&](hostsim::ToolkitPanel &panel) {
          // The driver runs inside the module's call: nothing may leave it as an exception.
          try {
            return driver->run(panel, pending);
          } catch (const std::exception &) {
            return 0;
          }
        },
        [&](hostsim::PanelToolkit &toolkit) {
          driver.emplace(toolkit, queue_, *this, hostsim::hostTextToUtf8(name), frame,
                         panelVersions_);
        });
  } catch (const CommandError &failure) {
    // The count is carried over even after a failure, so the next driver goes on from it and an
    // old picture's version is not mistaken for a new one.
    if (driver) panelVersions_ = driver->version();
    // A JSON null is the mark for "no panel": undo(), reload() and quitsNow() all test for it.
    panel_ = nullptr;
    board_.showPicture(0, nullptr);
    pending->answer(StudioReply::error(409, hostsim::hostTextToUtf8(failure.what())));
    publishState();
    return;
  }
  panelClosed(*driver, item, frame);
}

void StudioHost::panelActed() {
  // What the module already changed in the instance shows in every view; the
  // block goes back as it was should the panel be cancelled.
  session_->saveInstances();
  // An act that leaves the blocks as the pages already show them costs no new model.
  if (sceneNow().writesSameAs(shownScene_)) return;
  // Tells panelClosed() that the scene in memory has been written to, so that even a Cancel has to
  // save the instances again and compare.
  previewed_ = true;
  publishModel();
  publishState();
}

// Settles the scene after OK or Cancel. The panel is cleared first, the scene and undo steps
// follow, then the state is published, and the request that closed the panel is answered last.
void StudioHost::panelClosed(const StudioPanelDriver &driver, ItemId item, int frame) {
  panelVersions_ = driver.version();
  panel_ = nullptr;
  board_.showPicture(0, nullptr);
  // The last line of the script tells how the panel ended. An empty script counts as Cancel, and
  // is tested first because back() needs a line.
  bool ok = !driver.lines().empty() && driver.lines().back() == "ok";
  keepScript(item, frame, driver.lines());
  // The new list goes into the scene held in memory, as Save will write it;
  // after Cancel the list the instance keeps, as it was.
  if (ok || previewed_) {
    session_->saveInstances();
    hostsim::HandlerBlockEdits now = sceneNow();
    // Compared with the scene before the panel, not with shownScene_, which previews have already
    // moved on. However many acts were previewed, one OK makes one undo step, and an OK that
    // changed nothing makes none.
    if (ok && !now.writesSameAs(beforePanel_)) {
      undo_.push_back(std::move(beforePanel_));
      // A new edit starts from here, so the steps undone before it can no longer be redone.
      redo_.clear();
    }
    // Measured against the saved blocks, so editing back to what was saved clears the mark.
    unsaved_ = !now.writesSameAs(saved_);
    if (!now.writesSameAs(shownScene_) || ok) publishModel();
  }
  previewed_ = false;
  notice_ = std::string("closed the panel of \"") +
            hostsim::hostTextToUtf8(session_->scene().find(item)->name) + "\" with " +
            (ok ? "OK" : "Cancel");
  publishState();
  // Null when no request closed the panel; then there is nobody to answer.
  if (std::shared_ptr<HostQueue::Pending> closing = driver.closingRequest()) {
    closing->answer({200, {{"closed", ok ? "ok" : "cancel"}, {"modelVersion", modelVersion_}}});
  }
}

// The path is settled and every refusal given before the watch is paused and the file opened. The
// saved snapshot and stamp are renewed only after the commit. Undo steps survive a save, so
// undoing past it marks the scene unsaved again.
StudioReply StudioHost::save(const json &body) {
  std::string path;
  try {
    path = pathToSave(body, savedPath_);
  } catch (const CommandError &refusal) {
    return StudioReply::error(400, refusal.what());
  }
  // Tested before refusalToSave(), so neither "overwrite" nor "replace" in the request can get
  // past it.
  if (hostsim::namesSameFile(path, session_->module().path())) {
    return StudioReply::error(
        409, hostsim::hostTextToUtf8(path + " is the module file: name another file"));
  }
  if (std::optional<StudioReply> refusal = refusalToSave(path, body)) return *refusal;
  // Without the pause the studio's own write would be told to the pages as another program's
  // change. Both ways out below call watch() again, which ends it.
  watch_.pause();
  try {
    hostsim::OutputFile out(path);
    session_->writeScene(out);
    out.commit();
  } catch (const hostsim::OutputError &failure) {
    // Resumes with the old stamp, not a fresh one, so a change made by others in the meantime is
    // still noticed.
    watch_.watch(savedPath_, savedStamp_);
    return StudioReply::error(409, hostsim::hostTextToUtf8(failure.what()));
  }
  saved_ = sceneNow();
  watchSaved(path);
  unsaved_ = false;
  notice_ = "saved " + hostsim::hostTextToUtf8(path);
  std::printf("saved %s\n", hostsim::printable(path).c_str());
  std::fflush(stdout);
  return {200, {{"saved", hostsim::hostTextToUtf8(path)}}};
}

// Gives nullopt when Save may go on. The studio's own file is refused only if its bytes differ
// from the stamp, and "overwrite" lifts that; any other existing file needs "replace". The flags
// are separate, so agreeing to one question does not answer the other.
std::optional<StudioReply> StudioHost::refusalToSave(const std::string &path, const json &body) {
  const std::string shown = hostsim::hostTextToUtf8(path);
  FileStamp now = stampOf(path);
  // A FIFO or a device would hold the host thread until someone reads it.
  if (now.exists && !now.regular) {
    return StudioReply::error(409,
                              shown + " is not a regular file: the studio saves scenes to files");
  }
  // The path alone covers a file that was replaced by a new one under the same name. Device and
  // inode cover the same file under another spelling: after saving a.lws, ./a.lws is still the
  // studio's own.
  bool ours = path == savedPath_ || now.sameFile(savedStamp_);
  if (ours) {
    // Only a JSON true counts; a missing flag reads as null and does not match.
    if (now.sameBytes(savedStamp_) || body.value("overwrite", json()) == true) return std::nullopt;
    std::string what = now.exists ? "changed on disk" : "was removed";
    return StudioReply{409,
                       {{"error", shown + " " + what +
                                      " since the studio read or saved it: reload it (dropping "
                                      "the studio's edits), save as another file, or overwrite it"},
                        {"conflict", true},
                        {"path", shown}}};
  }
  // A file that cannot be replaced is refused before anyone is asked to replace it.
  if (now.exists && hostsim::isReadOnlyFile(path)) {
    return StudioReply::error(409, shown + " is read-only: make it writable or name another file");
  }
  if (now.exists && body.value("replace", json()) != true) {
    return StudioReply{
        409, {{"error", shown + " exists: replace it?"}, {"exists", true}, {"path", shown}}};
  }
  return std::nullopt;
}

// One routine serves both ways by swapping the stacks. With undo_ holding A, B and the scene at C,
// Undo restores B, leaves A in undo_ and puts C in redo_; Redo then brings C back and returns B to
// undo_.
StudioReply StudioHost::undo(bool back) {
  if (!panel_.is_null()) return StudioReply::error(409, "a settings panel is open");
  std::vector<hostsim::HandlerBlockEdits> &from = back ? undo_ : redo_;
  std::vector<hostsim::HandlerBlockEdits> &to = back ? redo_ : undo_;
  if (from.empty()) return StudioReply::error(409, back ? "nothing to undo" : "nothing to redo");
  hostsim::HandlerBlockEdits current = sceneNow();
  // The instances load the earlier blocks as a host loads a scene's.
  try {
    // The step stays on its stack until the restore has worked, so a failure loses no history and
    // only the scene has to be put back.
    session_->restoreHandlers(from.back());
  } catch (const std::exception &failure) {
    session_->restoreHandlers(current);
    return StudioReply::error(409, hostsim::hostTextToUtf8(failure.what()));
  }
  from.pop_back();
  to.push_back(std::move(current));
  unsaved_ = !sceneNow().writesSameAs(saved_);
  publishModel();
  notice_ = back ? "undid the last OK" : "redid the OK undone";
  return {200, {{back ? "undone" : "redone", true}}};
}

// Reads the scene file again and drops the edits, or puts everything back when that fails. The
// undo steps, meshes and saved snapshot are replaced only after the read succeeds, so after a
// failure they still fit the restored scene.
StudioReply StudioHost::reload() {
  if (!panel_.is_null()) return StudioReply::error(409, "a settings panel is open");
  // The scene as the studio holds it: the text it was read from, and the edits.
  hostsim::HandlerBlockEdits current = sceneNow();
  // This shared pointer keeps the text aside alive when the session that held it is reset, and the
  // recovery below is built from it.
  std::shared_ptr<const TextAside> aside = session_->textAside();
  // One scene's keys at a time: the one held goes before the file is read.
  session_.reset();
  try {
    readScene();
  } catch (const std::exception &failure) {
    // The scene as the studio held it comes back: nothing is lost.
    session_ = std::make_unique<SceneSession>(settings_.scenePath, aside->text(), aside,
                                              settings_.modulePath);
    session_->host().services.logCalls = false;
    session_->restoreHandlers(std::move(current));
    return StudioReply::error(409, "cannot reload: " + hostsim::hostTextToUtf8(failure.what()));
  }
  readMeshes();
  saved_ = sceneNow();
  unsaved_ = false;
  // These steps are blocks of the scene just dropped and must not be restored into the new one.
  undo_.clear();
  redo_.clear();
  // When Save goes to another file, reading the scene says nothing about that file, so its old
  // stamp stays.
  if (savedPath_ == settings_.scenePath) watchSaved(savedPath_);
  // A whole model is asked for because the file may now hold other items, which an update of the
  // earlier model should not be trusted to cover.
  publishModel(true);
  notice_ = "reloaded " + hostsim::hostTextToUtf8(settings_.scenePath);
  return {200, {{"reloaded", hostsim::hostTextToUtf8(settings_.scenePath)}}};
}

// Decides whether to stop and fills the reply either way; true means that run() ends after this
// request. A signal carries its number in the body, while a page's request may carry "discard".
bool StudioHost::quitsNow(const StudioRequest &quit, StudioReply &reply) {
  const json &body = quit.body;
  bool open = !panel_.is_null();
  std::string what = open ? "a settings panel is open" : "the scene has unsaved changes";
  if (body.contains("signal")) {
    int signal = body.at("signal").get<int>();
    if (unsaved_ || open) {
      // The first Ctrl-C with something to lose is refused and remembered. A second one, or a
      // SIGTERM or SIGHUP at any time, passes on to the warning below and quits.
      if (signal == SIGINT && !signalled_) {
        signalled_ = true;
        hostsim::reportWarning(
            {"interrupts", what + (open ? "; close it in the page" : "; Save in the page") +
                               ", or press Ctrl-C again to quit " +
                               (open ? "(the panel is cancelled)" : "without saving")});
        reply = StudioReply::error(409, what);
        interrupted_ = what;
        publishState();
        return false;
      }
      hostsim::reportWarning({"interrupts", "quitting without saving (" + what + ")"});
    }
  } else if ((unsaved_ || open) && !(body.contains("discard") && body.at("discard") == true)) {
    // The flags let the page say what would be lost; sending the request again with "discard" set
    // to true quits.
    reply = {409, {{"error", what}, {"unsaved", unsaved_}, {"panelOpen", open}}};
    return false;
  }
  quitting_ = true;
  notice_ = "the studio has stopped";
  reply = {200, {{"quit", true}}};
  return true;
}

void StudioHost::readMeshes() {
  // A scene from standard input names its objects from no folder of its own.
  const std::string scenePath = settings_.scenePath == "-" ? std::string() : settings_.scenePath;
  // Read at the start and on a reload only; whole models built in between reuse meshes_.
  meshes_ = readSceneMeshes(session_->scene(), scenePath, settings_.contentDir);
  reportMeshes(session_->scene(), meshes_);
}

// Raises the model version and builds on the model before where it can. A null from
// changedModel(), a first call or `whole` leads to a complete build.
void StudioHost::publishModel(bool whole) {
  ++modelVersion_;
  std::shared_ptr<const StudioModel> model;
  if (model_ && !whole) model = changedModel(*model_, *session_, settings_.range, modelVersion_);
  // Pages keep reading the model before until the new one stands.
  if (!model) {
    model_.reset();
    model = wholeModel(*session_, settings_.range, meshes_, modelVersion_);
  }
  model_ = model;
  // Rebuilt with each model, so the item numbers a page sends refer to the list it was given.
  items_.clear();
  for (const StudioModel::Item &item : model->items) items_.push_back(item.id);
  // Taken together with the model, so panelActed() and panelClosed() compare against what the
  // pages really show.
  shownScene_ = sceneNow();
  board_.publishModel(std::move(model));
}

void StudioHost::showPanel(const json &panel, std::shared_ptr<const std::string> picture) {
  panel_ = panel;
  // The picture goes up before the state that names its version, so a page woken by that state can
  // fetch it straight away.
  board_.showPicture(panel.at("version").get<unsigned>(), std::move(picture));
  publishState();
}

// JSON text is UTF-8, so paths and the script are converted from the host's encoding here. notice_
// was converted when it was set.
json StudioHost::state() const {
  return {{"scene", hostsim::hostTextToUtf8(fileName(settings_.scenePath))},
          {"scenePath", hostsim::hostTextToUtf8(settings_.scenePath)},
          {"savePath", hostsim::hostTextToUtf8(savedPath_)},
          {"workingFolder", hostsim::hostTextToUtf8(workingFolder())},
          {"unsaved", unsaved_},
          {"modelVersion", modelVersion_},
          {"panel", panel_},
          {"script", hostsim::hostTextToUtf8(script_)},
          {"recordPath", hostsim::hostTextToUtf8(settings_.recordPath)},
          {"notice", notice_},
          {"interrupted", interrupted_},
          {"canUndo", !undo_.empty()},
          {"canRedo", !redo_.empty()},
          {"stopped", quitting_}};
}

void StudioHost::publishState() {
  board_.publishState(state());
}

// The first recording has the name as given and later ones get a number before the ending: with
// moves.txt, the second is moves-2.txt.
std::string StudioHost::recordFile(int number) const {
  if (number == 1) return settings_.recordPath;
  std::filesystem::path path(settings_.recordPath);
  std::string numbered =
      path.stem().string() + "-" + std::to_string(number) + path.extension().string();
  return (path.parent_path() / numbered).string();
}

// Writes the closed panel's lines as a script under a header that says how to replay it. Cancelled
// panels count in scripts_ too, so the third panel's header names 2 sessions before it and its
// recording gets the number 3.
void StudioHost::keepScript(ItemId item, int frame, const std::vector<std::string> &lines) {
  ++scripts_;
  const std::string name = hostsim::printable(session_->scene().find(item)->name);
  const std::string scene = hostsim::printable(fileName(settings_.scenePath));
  std::string text = "# The panel of \"" + name + "\", opened at frame " + std::to_string(frame) +
                     " in vestrow-host studio on " + scene + ".\n";
  if (scripts_ > 1) {
    text += "# It played on the scene as the " + std::to_string(scripts_ - 1) +
            " panel session(s) before it left it.\n";
  }
  text += "# Replay: vestrow-host panel " + scene + " --item \"" + name + "\" --frame " +
          std::to_string(frame) + " --script THIS_FILE --out NEW.lws\n";
  for (const std::string &line : lines) text += line + "\n";
  // Kept for state() whether or not a recording was asked for, so the page can show it.
  script_ = text;
  if (settings_.recordPath.empty()) return;
  std::string path = recordFile(scripts_);
  try {
    hostsim::writeOutputFile(path, text);
    std::printf("recorded %s\n", hostsim::printable(path).c_str());
    std::fflush(stdout);
  } catch (const hostsim::OutputError &failure) {
    // A recording that cannot be written is reported and no more: the panel's result stands, and
    // script_ still holds the text.
    notice_ = hostsim::hostTextToUtf8(failure.what());
    hostsim::reportWarning({"recordings not written", failure.what()});
  }
}

}  // namespace tools
