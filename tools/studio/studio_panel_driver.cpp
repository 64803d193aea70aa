/*
 * Serves one open settings panel from the host queue: an action is hit-tested, turned into one
 * script line and played, and its request is answered with the panel drawn anew. Clicks on fields
 * and menus only report what is there; a later type or choose action makes the change. current_ is
 * the request in progress and lines_ the record of what was done. A file request comes in from the
 * module while a press is still being played, so askFile runs a second loop on the same queue and
 * makes the file answer the current request.
 */
#include "tools/studio/studio_panel_driver.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <utility>

#include "hostsim/panel/panel_render.h"
#include "hostsim/panel/panel_user.h"
#include "hostsim/text/host_text.h"
#include "hostsim/text/names.h"
#include "tools/export/base64.h"

namespace tools {

namespace {

using nlohmann::json;

// An action the page asked for that cannot be done: it changes nothing. The
// status is the HTTP answer's: 400 for an action that does not read, 409 for
// one the panel as it stands does not take.
struct Refusal : hostsim::Fault {
  Refusal(int status, std::string why) : hostsim::Fault(std::move(why)), status(status) {}
  int status;
};

// A newline would split a script line in two, so such bytes are kept out of texts that go into
// one. The cast matters: where char is signed, byte 0xE9 would be negative and count as below
// 0x20.
bool holdsControlBytes(const std::string &text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && b != '\t') || b == 0x7f;
  });
}

int32_t coordinate(const json &action, const char *key) {
  const json *value = action.contains(key) ? &action.at(key) : nullptr;
  if (!value || !value->is_number_integer()) {
    throw Refusal{400, std::string("the action needs a whole number ") + key};
  }
  // Read in 64 bits so that the range is checked before narrowing: 4294967297 is refused here,
  // where a direct int32_t would turn it into 1.
  long long v = value->get<long long>();
  if (v < -100000 || v > 100000) throw Refusal{400, std::string(key) + " is far off the panel"};
  return static_cast<int32_t>(v);
}

json rectJson(const hostsim::PanelRect &r) {
  return {{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}};
}

// The text for option `index` of `texts` in a script: the option's own text
// when no other option reads the same, else its number.
std::string optionText(const std::vector<std::string> &texts, size_t index) {
  // The count includes the option itself, so 1 means its text is unique. For Low, High, High,
  // index 0 gives "Low" and index 2 gives "2"; an empty text gives its number too, counted from 0.
  size_t alike = std::count_if(texts.begin(), texts.end(), [&](const std::string &t) {
    return hostsim::sameWords(t, texts[index]);
  });
  std::string text = hostsim::trimmed(texts[index]);
  return alike == 1 && !text.empty() ? text : std::to_string(index);
}

}  // namespace

StudioPanelDriver::StudioPanelDriver(hostsim::PanelToolkit &toolkit, HostQueue &queue,
                                     PanelHost &host, std::string item, int frame,
                                     unsigned versionsBefore)
    : toolkit_(toolkit),
      services_(toolkit.host()),
      queue_(queue),
      host_(host),
      item_(std::move(item)),
      frame_(frame),
      player_(toolkit, {}),
      version_(versionsBefore) {
  // Called from inside the module's button callback: nothing may leave it as an exception.
  services_.fileRequester = [this](const hostsim::FileRequestCall &request, std::string &path) {
    try {
      return askFile(request, path);
    } catch (const std::exception &) {
      return false;
    }
  };
  messagesSeen_ = services_.messages.size();
}

StudioPanelDriver::~StudioPanelDriver() {
  // The callback holds this, and the services outlive the toolkit, so a file request after the
  // panel closed would reach a dead driver.
  services_.fileRequester = nullptr;
}

int32_t StudioPanelDriver::run(hostsim::ToolkitPanel &panel,
                               std::shared_ptr<HostQueue::Pending> opening) {
  panel_ = &panel;
  current_ = std::move(opening);
  reply();
  for (;;) {
    std::shared_ptr<HostQueue::Pending> next = queue_.take();
    const StudioRequest &request = next->request();
    if (request.call == StudioCall::Quit) {
      StudioReply answer;
      bool ends = host_.quitsNow(request, answer);
      next->answer(answer);
      if (!ends) continue;
      lines_.push_back("cancel");
      current_ = nullptr;
      return 0;
    }
    if (request.call != StudioCall::Act) {
      refuseOthers(next,
                   request.call == StudioCall::File
                       ? "no file dialog is open"
                       : "the panel of \"" + item_ + "\" is open: close it with OK or Cancel");
      continue;
    }
    current_ = next;
    bool open = true;
    try {
      open = act(request.body);
    } catch (const Refusal &refusal) {
      refuse(refusal.status, refusal.what());
    } catch (const json::exception &) {
      refuse(400, "the action does not read");
    } catch (const std::exception &failure) {
      refuse(500, failure.what());
    }
    // The quit came while the module was inside its button callback, so askFile could only set a
    // flag and return. It is tested after the catches so that the panel closes even when the press
    // ended in a failure.
    if (quitDuringDialog_) {
      lines_.push_back("cancel");
      current_ = nullptr;
      return 0;
    }
    if (!open) return lines_.back() == "ok" ? 1 : 0;
    host_.panelActed();
  }
}

// Both coordinates are read before the types are told apart, so an action of any type needs them.
// The target is found anew from the point: the driver keeps no field or list open between a click
// and the typing or choice that follows.
bool StudioPanelDriver::act(const json &action) {
  if (!action.is_object() || !action.contains("type") || !action.at("type").is_string()) {
    throw Refusal{400, "an action needs a type: click, type or choose"};
  }
  std::string type = action.at("type").get<std::string>();
  int32_t x = coordinate(action, "x"), y = coordinate(action, "y");
  if (type == "click") return click(x, y);
  if (type == "type") {
    if (!action.contains("text") || !action.at("text").is_string()) {
      throw Refusal{400, "typing needs a text"};
    }
    typeInto(x, y, action.at("text").get<std::string>());
  } else if (type == "choose") {
    if (!action.contains("option") || !action.at("option").is_number_integer()) {
      throw Refusal{400, "choosing needs the entry's number"};
    }
    choose(x, y, action.at("option").get<long long>());
  } else {
    throw Refusal{400, "unknown action \"" + type + "\" (actions: click, type, choose)"};
  }
  return true;
}

bool StudioPanelDriver::click(int32_t x, int32_t y) {
  hostsim::PanelHit hit = hostsim::hitTest(*panel_, x, y);
  const hostsim::ToolkitControl *c = hit.control;
  switch (hit.part) {
    case hostsim::HitPart::Nothing:
      reply({{"hit", "nothing"}});
      return true;
    case hostsim::HitPart::Ok:
    case hostsim::HitPart::Cancel:
      // No reply here: the click stays unanswered in current_ for closingRequest. run tells OK
      // from Cancel by this line, so it must be the last one pushed.
      lines_.push_back(hit.part == hostsim::HitPart::Ok ? "ok" : "cancel");
      return false;
    case hostsim::HitPart::Button:
      perform("press " + scriptName(*c), c);
      return true;
    case hostsim::HitPart::Switch:
      perform("set " + scriptName(*c) + " = " + (c->intValue ? "off" : "on"), c);
      return true;
    case hostsim::HitPart::Option:
      perform("set " + scriptName(*c) + " = " + optionText(c->texts, hit.option), c);
      return true;
    case hostsim::HitPart::Groove:
      perform("set " + scriptName(*c) + " = " + std::to_string(hit.value), c);
      return true;
    case hostsim::HitPart::Area: {
      // A script's click reaches the first shown area, at the height given.
      for (const auto &other : panel_->controls) {
        // Erased areas are passed over, and the first one left must be the area hit: the script
        // line carries only a height and could not say which area was meant.
        if (other->kind != hostsim::ControlKind::Area || other->erased) continue;
        if (other.get() != c) throw Refusal{409, "a script can click only the first drawing area"};
        break;
      }
      perform("click y " + std::to_string(hit.areaY), nullptr);
      return true;
    }
    case hostsim::HitPart::Field:
      reply({{"hit", "field"},
             {"focus",
              {{"rect", rectJson(hit.rect)},
               {"text", hostsim::hostTextToUtf8(toolkit_.shownText(*c))},
               {"name", hostsim::hostTextToUtf8(scriptName(*c))},
               {"x", x},
               {"y", y}}}});
      return true;
    case hostsim::HitPart::Menu:
      reply({{"hit", "menu"}, {"menu", menuOf(hit)}});
      return true;
  }
  return true;
}

void StudioPanelDriver::typeInto(int32_t x, int32_t y, const std::string &text) {
  hostsim::PanelHit hit = hostsim::hitTest(*panel_, x, y);
  if (hit.part != hostsim::HitPart::Field) throw Refusal{409, "there is no number field there"};
  std::string value = hostsim::trimmed(text);
  if (value.empty()) throw Refusal{400, "nothing was typed"};
  if (value.size() > 64 || holdsControlBytes(value)) throw Refusal{400, "that is not a number"};
  perform("set " + scriptName(*hit.control) + " = " + value, hit.control);
}

// The option is the entry's place in the list menuOf sent, from 0. Popups go by optionText, so
// entries that read alike are told apart by number; an item list goes by the entry's name.
void StudioPanelDriver::choose(int32_t x, int32_t y, long long option) {
  hostsim::PanelHit hit = hostsim::hitTest(*panel_, x, y);
  if (hit.part != hostsim::HitPart::Menu) throw Refusal{409, "there is no list there"};
  const hostsim::ToolkitControl &c = *hit.control;
  if (c.kind == hostsim::ControlKind::Popup) {
    if (option < 0 || option >= static_cast<long long>(c.texts.size())) {
      throw Refusal{400, "the list has no such entry"};
    }
    perform("set " + scriptName(c) + " = " + optionText(c.texts, static_cast<size_t>(option)), &c);
    return;
  }
  std::vector<hostsim::ListEntry> entries = toolkit_.listEntries(c);
  if (option < 0 || option >= static_cast<long long>(entries.size())) {
    throw Refusal{400, "the list has no such entry"};
  }
  perform("set " + scriptName(c) + " = " + entries[static_cast<size_t>(option)].name, &c);
}

// Parses the line, checks that its target is the control hit, plays it, then records it and
// replies. The line goes into lines_ only after the player took it, so a refused action adds
// nothing to the script.
void StudioPanelDriver::perform(const std::string &line, const hostsim::ToolkitControl *control) {
  // The line is read as a script reads it: what it names must be what was hit.
  hostsim::PanelScript script;
  try {
    script = hostsim::parsePanelScript(line + "\nok\n");
  } catch (const hostsim::Fault &fault) {
    throw Refusal{409, "a script cannot say this: " + std::string(fault.what())};
  }
  // The added ok is one of the two steps expected; another count means the line read as no step or
  // as several.
  if (script.steps.size() != 2) throw Refusal{409, "a script cannot say this: " + line};
  const hostsim::ScriptStep &step = script.steps.front();
  if (control) {
    const hostsim::ToolkitControl *named = nullptr;
    // A failed find leaves named null, so an unknown name and a name that leads to another control
    // end in the same refusal. Without the check, a label shared by two controls could make the
    // line act on the wrong one.
    try {
      named = &hostsim::PanelUser(toolkit_, *panel_).find(step.target);
    } catch (const hostsim::Fault &) {
    }
    if (named != control) throw Refusal{409, "a script cannot name this control"};
  }
  // A step that threw after a file answer leaves its line behind, so the list is emptied before
  // the next step.
  fileLines_.clear();
  try {
    player_.step(*panel_, step);
  } catch (const hostsim::Fault &fault) {
    throw Refusal{409, fault.what()};
  }
  // File answers arrive while the press is played but are put before it: a press of Load answered
  // with a.dat gives "file a.dat", then "press Load".
  lines_.insert(lines_.end(), fileLines_.begin(), fileLines_.end());
  fileLines_.clear();
  lines_.push_back(line);
  reply({{"did", hostsim::hostTextToUtf8(line)}});
}

std::string StudioPanelDriver::scriptName(const hostsim::ToolkitControl &control) {
  return scriptName(control, hostsim::PanelUser(toolkit_, *panel_).namedControls());
}

std::string StudioPanelDriver::scriptName(
    const hostsim::ToolkitControl &control,
    const std::vector<hostsim::PanelUser::NamedControl> &named) {
  // Its label or its row's when it has one; else its kind and place ("toggle
  // button 1"), as the examples name such controls; else its number ("#10").
  for (const auto &entry : named) {
    if (entry.control != &control || entry.names.empty()) continue;
    const std::vector<std::string> &names = entry.names;
    if (names.front() != hostsim::creationName(control)) return names.front();
    std::string place = hostsim::kindPlaceName(control);
    return std::find(names.begin(), names.end(), place) != names.end() ? place : names.front();
  }
  throw Refusal{409, std::string("this ") + hostsim::controlKindText(control.kind) +
                         " has no name a script can give it"};
}

json StudioPanelDriver::menuOf(const hostsim::PanelHit &hit) {
  const hostsim::ToolkitControl &c = *hit.control;
  json entries = json::array();
  long long chosen = -1;
  if (c.kind == hostsim::ControlKind::Popup) {
    for (const std::string &text : c.texts) entries.push_back(hostsim::hostTextToUtf8(text));
    chosen = static_cast<long long>(c.intValue);
  } else {
    std::vector<hostsim::ListEntry> list = toolkit_.listEntries(c);
    for (size_t i = 0; i < list.size(); ++i) {
      entries.push_back(hostsim::hostTextToUtf8(list[i].name));
      // An item list holds an item's id, not a place: with ids 7, 3, 9 and a value of 3, chosen is
      // 1. It stays -1 when no entry has the id.
      if (list[i].id == static_cast<ItemId>(c.intValue)) chosen = static_cast<long long>(i);
    }
  }
  return {{"rect", rectJson(hit.rect)}, {"entries", entries},
          {"chosen", chosen},           {"name", hostsim::hostTextToUtf8(scriptName(c))},
          {"x", hit.rect.x + 1},        {"y", hit.rect.y + 1}};
}

json StudioPanelDriver::controlsOf() {
  json list = json::array();
  // Named once for the whole panel: naming each control again is quadratic.
  const std::vector<hostsim::PanelUser::NamedControl> named =
      hostsim::PanelUser(toolkit_, *panel_).namedControls();
  for (const auto &entry : named) {
    const hostsim::ToolkitControl &c = *entry.control;
    if (c.erased) continue;
    std::string name;
    try {
      name = scriptName(c, named);
    } catch (const Refusal &) {
    }
    // The title bar's height is added to make a control's y a place in the window: y 40 under a
    // bar of, say, 20 gives 60. The two closing buttons below carry a rect as it comes.
    list.push_back({{"index", c.index},
                    {"kind", hostsim::controlKindText(c.kind)},
                    {"name", hostsim::hostTextToUtf8(name)},
                    {"x", c.x},
                    {"y", c.y + hostsim::kTitleBarHeight},
                    {"w", c.w},
                    {"h", c.h}});
  }
  list.push_back(
      {{"kind", "button"}, {"name", "ok"}, {"rect", rectJson(hostsim::okButton(*panel_))}});
  list.push_back(
      {{"kind", "button"}, {"name", "cancel"}, {"rect", rectJson(hostsim::cancelButton(*panel_))}});
  return list;
}

json StudioPanelDriver::panelState() {
  std::string error;
  // Dropped first so that a failed drawing leaves null and an error text, not the picture of an
  // earlier state.
  picture_.reset();
  try {
    picture_ =
        std::make_shared<const std::string>(hostsim::renderPanelPng(toolkit_, *panel_, true));
  } catch (const hostsim::Fault &fault) {
    error = fault.what();
  }
  std::string script;
  for (const std::string &line : lines_) script += line + "\n";
  // The version rises with each call, even when the drawing failed: after a versionsBefore of 7
  // the first state is 8.
  return {{"item", item_},
          {"frame", frame_},
          {"version", ++version_},
          {"width", hostsim::windowWidth(*panel_)},
          {"height", hostsim::windowHeight(*panel_)},
          {"pictureError", error},
          {"controls", controlsOf()},
          {"boxes", boxes_},
          {"fileDialog", fileDialog_},
          {"lines", hostsim::hostTextToUtf8(script)}};
}

void StudioPanelDriver::reply(json extra) {
  // The module's boxes shown since the last reply, as the host showed them.
  boxes_ = json::array();
  const std::vector<hostsim::MessageBox> &messages = services_.messages;
  for (; messagesSeen_ < messages.size(); ++messagesSeen_) {
    const hostsim::MessageBox &box = messages[messagesSeen_];
    boxes_.push_back({{"kind", box.error ? "error" : "info"},
                      {"first", hostsim::hostTextToUtf8(box.first)},
                      {"second", hostsim::hostTextToUtf8(box.second)}});
  }
  shown_ = panelState();
  // The page that acted first, its picture in the answer, then every page,
  // which fetch the picture by its version when they do not have it.
  extra["panel"] = shown_;
  // extra holds a copy of shown_, so the picture added here stays out of the state showPanel gets.
  extra["panel"]["png"] = picture_ ? json(base64(*picture_)) : json(nullptr);
  // After a quit in a file dialog the press has had its answer already, and Pending drops this
  // second one.
  if (current_) current_->answer({200, std::move(extra)});
  host_.showPanel(shown_, picture_);
}

void StudioPanelDriver::refuse(int status, const std::string &why) {
  if (current_) current_->answer(StudioReply::error(status, hostsim::hostTextToUtf8(why)));
}

void StudioPanelDriver::refuseOthers(const std::shared_ptr<HostQueue::Pending> &pending,
                                     const std::string &why) {
  pending->answer(StudioReply::error(409, hostsim::hostTextToUtf8(why)));
}

// Runs inside perform, called back by the module while the press is played. The page can only pick
// a file once it knows of the dialog, so the press is answered here, before it is finished, and
// the loop then holds the module until a file answer or a quit that ends the studio.
bool StudioPanelDriver::askFile(const hostsim::FileRequestCall &request, std::string &path) {
  char here[4096];
  std::string cwd = getcwd(here, sizeof here) ? here : "";
  fileDialog_ = {{"title", hostsim::hostTextToUtf8(request.title)},
                 {"name", hostsim::hostTextToUtf8(request.nameText)},
                 {"folder", hostsim::hostTextToUtf8(request.dirText)},
                 {"workingFolder", cwd}};
  // The panel stays as last drawn: the module is inside its button's callback.
  shown_["fileDialog"] = fileDialog_;
  // The boxes of the last reply were sent with it; those raised since by this press wait for the
  // next reply, as messagesSeen_ has not moved.
  shown_["boxes"] = json::array();
  host_.showPanel(shown_, picture_);
  current_->answer({200, {{"hit", "button"}, {"fileDialog", fileDialog_}, {"panel", shown_}}});
  for (;;) {
    std::shared_ptr<HostQueue::Pending> next = queue_.take();
    const StudioRequest &answer = next->request();
    if (answer.call == StudioCall::Quit) {
      StudioReply quitReply;
      bool ends = host_.quitsNow(answer, quitReply);
      next->answer(quitReply);
      if (!ends) continue;
      // False lets the module's callback return as after a cancel; run closes the panel once the
      // press has come back.
      quitDuringDialog_ = true;
      fileDialog_ = nullptr;
      return false;
    }
    if (answer.call != StudioCall::File) {
      refuseOthers(next, "a file dialog is open: choose a file or cancel it");
      continue;
    }
    const json &body = answer.body;
    bool cancel = body.is_object() && body.contains("cancel") && body.at("cancel") == true;
    if (!cancel) {
      if (!body.is_object() || !body.contains("path") || !body.at("path").is_string()) {
        refuseOthers(next, "a file answer needs a path, or cancel");
        continue;
      }
      std::string chosen = body.at("path").get<std::string>();
      // The path must fit on one script line and read back unchanged, hence no control bytes or
      // blanks at its ends. The name "cancel" is refused because its line, "file cancel", is the
      // one a cancelled dialog leaves. A refused answer keeps the dialog open for another.
      if (chosen.empty() || chosen != hostsim::trimmed(chosen) || holdsControlBytes(chosen) ||
          chosen == "cancel" || chosen.size() >= FILE_REQUEST_LENGTH) {
        refuseOthers(next, "name a path of fewer than " + std::to_string(FILE_REQUEST_LENGTH) +
                               " bytes, without blanks at its ends");
        continue;
      }
      path = chosen;
    }
    // The rest of the press is answered through this request, since the press itself was answered
    // with the dialog.
    current_ = next;
    fileDialog_ = nullptr;
    fileLines_.push_back(cancel ? "file cancel" : "file " + path);
    return !cancel;
  }
}

}  // namespace tools
