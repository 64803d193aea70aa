// The host services a module reaches through GlobalFunc: "LW Item Info",
// "LW Scene Info", "Info Messages", "File Request" and whatever else is
// registered (the panel toolkit). Every call a module makes is logged.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/host.h"
#include "hostsim/scene/scene.h"

namespace hostsim {

// One call a module made into the host.
struct HostCall {
  std::string op;    // "first", "next", "parent", "name", "param", "global", "getParam", ...
  ItemId item = 0;   // for getParam and setParam: the target
  int32_t code = 0;  // kind for first, parameter code for param, getParam, setParam
  double time = 0;
  std::string text;  // global name, message text
  Vec3 value{};      // what param and getParam answered, what setParam passed
};

struct MessageBox {
  bool error = false;
  std::string first, second;
};

// One answer of the file requester.
struct FileAnswer {
  bool chosen = false;
  std::string path;
  // Writes the path's bytes as they are, without a terminator when it fills the buffer.
  bool unterminated = false;
};

struct FileRequestCall {
  std::string title, nameText, dirText;
};

// Answers `param`: the item's value of `code` at `time`, into out.
using ParamSource = std::function<void(ItemId item, int32_t code, double time, double out[3])>;

class HostServices {
 public:
  explicit HostServices(Scene &scene);
  ~HostServices();
  HostServices(const HostServices &) = delete;
  HostServices &operator=(const HostServices &) = delete;

  // The lookup to hand to a module; it serves this object's records.
  GlobalFunc *globalFunc() const;
  // Makes this the host the C entry points serve (the newest one is by default).
  void makeCurrent();
  static HostServices *current();

  // Adds or replaces a global; withheld names answer null.
  void registerGlobal(const std::string &name, void *record);
  void withhold(const std::string &name) { withheld_.insert(name); }
  void serveAll() { withheld_.clear(); }

  // Where param answers come from; by default the item's own keyed channels.
  void setParamSource(ParamSource source) { paramSource_ = std::move(source); }

  Scene &scene() { return scene_; }
  SceneInfo &sceneInfo() { return sceneInfo_; }

  std::vector<HostCall> calls;  // every call the module made, in order
  bool logCalls = true;
  std::vector<MessageBox> messages;
  bool echoMessages = false;           // also print message boxes to stderr
  std::deque<FileAnswer> fileAnswers;  // consumed one per request; empty: the requester's turn
  // Asked when no answer is queued, as a person at a file dialog is: true with
  // the path chosen, false for cancel. Unset, such a request is cancelled.
  std::function<bool(const FileRequestCall &request, std::string &path)> fileRequester;
  std::vector<FileRequestCall> fileRequests;

  void clearCalls() { calls.clear(); }
  // Logs a call that reached the host through another record (MotionAccess).
  void record(HostCall call) { log(std::move(call)); }
  size_t countCalls(const std::string &op) const;

  // Entry points of the C records, public for the static trampolines.
  void *lookup(const char *name);
  ItemId first(int32_t kind, ItemId parent);
  ItemId next(ItemId item);
  ItemId parent(ItemId item);
  const char *name(ItemId item);
  void param(ItemId item, int32_t code, double time, double out[3]);
  void message(bool error, const char *first, const char *second);
  int32_t fileRequest(const char *title, char *nameText, char *dirText, char *fullPath,
                      int32_t length);

 private:
  void log(HostCall call) {
    if (logCalls) calls.push_back(std::move(call));
  }
  // Kept out of the item answers, which a module's walk calls millions of times.
  [[gnu::cold, gnu::noinline]] void logItemCall(const char *op, ItemId item, int32_t code = 0);

  Scene &scene_;
  ItemInfo itemInfo_{};
  SceneInfo sceneInfo_{};
  Messages messages_{};
  std::map<std::string, void *> globals_;
  std::set<std::string> withheld_;
  ParamSource paramSource_;
  HostServices *previous_ = nullptr;
  // Where the items first and next last answered stand in the scene, one for
  // each kind by the top digit of its id: a module walking a kind (next, name,
  // next, ...), or an object's bones between one object and the next, is
  // answered without a lookup by id.
  std::array<uint32_t, 4> walkHints_{ItemTable::kNone, ItemTable::kNone, ItemTable::kNone,
                                     ItemTable::kNone};
  uint32_t hintFor(ItemId item) const { return walkHints_[(item >> 28) & 3]; }
  ItemId remember(uint32_t position) {
    ItemId item = scene_.idAt(position);
    if (item != 0) walkHints_[(item >> 28) & 3] = position;
    return item;
  }
};

// The item's own keyed values, without handlers: local position and rotation;
// the world ones composed up the parent chain are the motion evaluator's.
void keyedParam(const Scene &scene, ItemId item, int32_t code, double time, double out[3]);

}  // namespace hostsim
