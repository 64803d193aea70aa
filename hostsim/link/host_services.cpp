/*
 * Answers a module's calls into the host from a Scene, and keeps the calls, message boxes and file
 * requests for later inspection. The records hold plain C functions with no object argument, so
 * each trampoline finds its target through one process-wide pointer to the current host. A module
 * looks a record up by name, then calls through it, and the trampoline forwards to the host's
 * member. Constructing a host makes it current; destroying the current one hands the place back.
 */
#include "hostsim/link/host_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hostsim/diagnostics.h"
#include "hostsim/text/printable.h"

namespace hostsim {

namespace {

HostServices *currentHost = nullptr;

void *HOST_CALL globalTrampoline(const char *name, int32_t) {
  return currentHost ? currentHost->lookup(name) : nullptr;
}
// Kept out of line so that a trampoline's usual path is a single test. The null returned leads the
// caller to its empty answer.
[[gnu::cold, gnu::noinline]] HostServices *noHost(const char *service) {
  reportViolation({std::string(service) + " with no host to serve it", "the host's services"});
  return nullptr;
}
// The host whose record a module calls into, or null after reporting that
// there is none (the records outlived every host).
inline HostServices *host(const char *service) {
  return currentHost ? currentHost : noHost(service);
}

ItemId HOST_CALL firstTrampoline(int32_t kind, ItemId parent) {
  HostServices *h = host("first");
  return h ? h->first(kind, parent) : 0;
}
ItemId HOST_CALL nextTrampoline(ItemId item) {
  HostServices *h = host("next");
  return h ? h->next(item) : 0;
}
ItemId HOST_CALL parentTrampoline(ItemId item) {
  HostServices *h = host("parent");
  return h ? h->parent(item) : 0;
}
const char *HOST_CALL nameTrampoline(ItemId item) {
  HostServices *h = host("name");
  return h ? h->name(item) : nullptr;
}
void HOST_CALL paramTrampoline(ItemId item, int32_t code, double time, double out[3]) {
  if (HostServices *h = host("param")) return h->param(item, code, time, out);
  out[0] = out[1] = out[2] = 0.0;
}
void HOST_CALL infoTrampoline(const char *first, const char *second) {
  if (HostServices *h = host("info")) h->message(false, first, second);
}
void HOST_CALL errorTrampoline(const char *first, const char *second) {
  if (HostServices *h = host("error")) h->message(true, first, second);
}
int32_t HOST_CALL fileRequestTrampoline(const char *title, char *nameText, char *dirText,
                                        char *fullPath, int32_t length) {
  HostServices *h = host("fileRequest");
  return h ? h->fileRequest(title, nameText, dirText, fullPath, length) : 0;
}

}  // namespace

HostServices::HostServices(Scene &scene) : scene_(scene) {
  itemInfo_.first = firstTrampoline;
  itemInfo_.next = nextTrampoline;
  itemInfo_.parent = parentTrampoline;
  itemInfo_.name = nameTrampoline;
  itemInfo_.param = paramTrampoline;
  messages_.info = infoTrampoline;
  messages_.error = errorTrampoline;
  sceneInfo_.framesPerSecond = scene.framesPerSecond;
  globals_[GLOBAL_ITEM_INFO] = &itemInfo_;
  globals_[GLOBAL_SCENE_INFO] = &sceneInfo_;
  globals_[GLOBAL_MESSAGES] = &messages_;
  // Handed out as the function itself, not as a record holding it, so whoever looks it up must
  // cast the pointer back.
  globals_[GLOBAL_FILE_REQUEST] = reinterpret_cast<void *>(fileRequestTrampoline);
  paramSource_ = [this](ItemId item, int32_t code, double time, double out[3]) {
    keyedParam(scene_, item, code, time, out);
  };
  previous_ = currentHost;
  currentHost = this;
}

HostServices::~HostServices() {
  // With host A and then B, destroying B makes A current again; if A was made current by hand
  // before that, nothing changes.
  if (currentHost == this) currentHost = previous_;
}

GlobalFunc *HostServices::globalFunc() const {
  return globalTrampoline;
}

void HostServices::makeCurrent() {
  currentHost = this;
}

HostServices *HostServices::current() {
  return currentHost;
}

void HostServices::registerGlobal(const std::string &name, void *record) {
  globals_[name] = record;
}

size_t HostServices::countCalls(const std::string &op) const {
  return static_cast<size_t>(
      std::count_if(calls.begin(), calls.end(), [&](const HostCall &c) { return c.op == op; }));
}

void *HostServices::lookup(const char *name) {
  std::string key = name ? name : "";
  log({"global", 0, 0, 0, key});
  if (withheld_.count(key)) return nullptr;
  auto found = globals_.find(key);
  if (found == globals_.end()) return nullptr;
  // The scene's rate may have changed since construction, so it is copied afresh at each lookup.
  // The test is on the address: a record registered in place of this one is left alone.
  if (found->second == &sceneInfo_) sceneInfo_.framesPerSecond = scene_.framesPerSecond;
  return found->second;
}

void HostServices::logItemCall(const char *op, ItemId item, int32_t code) {
  log({op, item, code, 0, {}});
}

ItemId HostServices::first(int32_t kind, ItemId parent) {
  if (logCalls) logItemCall("first", parent, kind);
  if (kind < HOST_OBJECT || kind > HOST_BONE) return 0;
  uint32_t at = scene_.firstPosition(static_cast<ItemKind>(kind), parent, hintFor(parent));
  return remember(at);
}

ItemId HostServices::next(ItemId item) {
  if (logCalls) logItemCall("next", item);
  // The hint is the position last answered for this kind of id, so a walk in order needs no search
  // by id; remember then moves it to the new item. Id 0x20000005 uses slot 2.
  uint32_t at = scene_.positionOf(item, hintFor(item));
  return at == ItemTable::kNone ? 0 : remember(scene_.nextPosition(at));
}

ItemId HostServices::parent(ItemId item) {
  if (logCalls) logItemCall("parent", item);
  return parentOf(scene_, item);
}

const char *HostServices::name(ItemId item) {
  if (logCalls) logItemCall("name", item);
  uint32_t at = scene_.positionOf(item, hintFor(item));
  // Points at the scene's own string, so it holds only while that item and its name stay as they
  // are.
  return at == ItemTable::kNone ? nullptr : scene_.items()[at].name.c_str();
}

void HostServices::param(ItemId item, int32_t code, double time, double out[3]) {
  // Logged before answering, so calls the answer causes (a source's own
  // handlers) come after it.
  size_t entry = calls.size();
  if (logCalls) log({"param", item, code, time, {}});
  out[0] = out[1] = out[2] = 0.0;
  if (scene_.find(item)) paramSource_(item, code, time, out);
  // Reached by index, not through a reference kept from above, because calls nested in the source
  // may have grown the vector and moved its elements. The size test covers a log emptied
  // meanwhile.
  if (logCalls && entry < calls.size()) calls[entry].value = {out[0], out[1], out[2]};
}

void HostServices::message(bool error, const char *first, const char *second) {
  MessageBox box{error, first ? first : "", second ? second : ""};
  log({error ? "error" : "info", 0, 0, 0, box.first});
  if (echoMessages) {
    std::fprintf(stderr, "%s: %s%s%s\n", error ? "error box" : "info box",
                 printable(box.first).c_str(), box.second.empty() ? "" : " / ",
                 printable(box.second).c_str());
  }
  messages.push_back(std::move(box));
}

int32_t HostServices::fileRequest(const char *title, char *nameText, char *dirText, char *fullPath,
                                  int32_t length) {
  FileRequestCall request{
      title ? title : "", nameText ? nameText : "",
      dirText ? std::string(dirText, strnlen(dirText, FILE_REQUEST_LENGTH)) : ""};
  log({"fileRequest", 0, 0, 0, request.title});
  fileRequests.push_back(request);
  // The request is already recorded here, even if refused, and a buffer without room does not use
  // up a queued answer.
  if (length <= 0 || (fileAnswers.empty() && !fileRequester)) return 0;
  FileAnswer answer;
  if (!fileAnswers.empty()) {
    answer = fileAnswers.front();
    fileAnswers.pop_front();
  } else {
    answer.chosen = fileRequester(request, answer.path);
  }
  if (!answer.chosen) return 0;
  size_t limit = static_cast<size_t>(length);
  // With a limit of 10, a 10-byte path fills the buffer and gets no terminator, while a 9-byte one
  // does; the other branch would cut the 10-byte path to 9 characters.
  if (answer.unterminated) {
    std::memcpy(fullPath, answer.path.data(), std::min(limit, answer.path.size()));
    if (answer.path.size() < limit) fullPath[answer.path.size()] = '\0';
  } else {
    std::snprintf(fullPath, limit, "%s", answer.path.c_str());
  }
  // Like a real requester, remember the folder of the chosen file.
  size_t slash = answer.path.find_last_of("/\\");
  // dirText must have room for FILE_REQUEST_LENGTH characters. For /a/b.txt it becomes /a; a path
  // with no slash leaves it as it was.
  if (dirText && slash != std::string::npos) {
    std::snprintf(dirText, FILE_REQUEST_LENGTH, "%s", answer.path.substr(0, slash).c_str());
  }
  return 1;
}

// Writes only the components it has a value for, so out must be zeroed beforehand, as param does;
// the axis cases set just one of the three. World position is answered with the local one, and the
// axes ignore rotation.
void keyedParam(const Scene &scene, ItemId id, int32_t code, double time, double out[3]) {
  const Item *item = scene.find(id);
  if (!item) return;
  switch (code) {
    case PARAM_POSITION:
    case PARAM_WORLD_POSITION:
      for (int i = 0; i < 3; ++i) out[i] = item->channels[CH_X + i].valueAt(time);
      break;
    case PARAM_ROTATION:
      for (int i = 0; i < 3; ++i) out[i] = item->channels[CH_H + i].valueAt(time);
      break;
    case PARAM_RIGHT:
      out[0] = 1;
      break;
    case PARAM_UP:
      out[1] = 1;
      break;
    case PARAM_FORWARD:
      out[2] = 1;
      break;
    default:
      break;
  }
}

}  // namespace hostsim
