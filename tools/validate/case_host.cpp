/*
 * Wraps one loaded module and its example scene for the validation cases, turning each call into
 * the module's handler into a checked one. The cases create, load, attach and evaluate instances
 * through it, and a wrong answer is reported to the run. Instances are tracked in live_ from
 * creation to destroy(); while one is attached to an item the session owns it, otherwise the
 * destructor here frees it. The free functions at the end check logged host calls and compare or
 * print motions.
 */
#include "tools/validate/case_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "hostsim/link/state_lines.h"
#include "hostsim/text/printable.h"

namespace tools {

// A const at namespace scope is private to its source file unless declared extern; the text itself
// is defined elsewhere in `tools`, hence the declaration outside `validate`.
extern const std::string kExampleScene;

namespace validate {

CaseHost::CaseHost(CaseRun &run, const std::string &modulePath) : run_(run) {
  run.step("loading the module with the example scene");
  try {
    {
      // Opened just to look for the handler server; the inner block closes this module before the
      // session loads the same path.
      auto module = hostsim::LoadedModule::open(modulePath);
      if (!module->find(CLASS_ITEM_MOTION_HANDLER)) {
        run.skip("the module has no " CLASS_ITEM_MOTION_HANDLER " server");
      }
    }
    session_ = std::make_unique<SceneSession>("arm-follow.lws", kExampleScene, modulePath);
  } catch (const hostsim::Fault &fault) {
    run.fail(fault.what());
  }
  // Logging stays off by default; the checks that read the log switch it on around their own
  // calls.
  host().services.logCalls = false;
  for (ItemId item : session_->drivenItems()) {
    for (const hostsim::AttachedHandler &handler : host().scene.find(item)->handlers) {
      // The scene's instances count as live too, so create() can notice one being handed out
      // again. Handlers with another table are left out.
      if (handler.table == &this->handler()) live_.push_back(handler.instance);
    }
  }
}

// Runs before session_ is destroyed, while the handler's functions can still be called.
CaseHost::~CaseHost() {
  // The session destroys the instances attached to items; the others are ours.
  if (!session_) return;
  run_.announce("destroying the instances and shutting the module down");
  std::vector<void *> attached;
  for (const hostsim::Item &item : host().scene.items()) {
    for (const hostsim::AttachedHandler &handler : item.handlers) {
      attached.push_back(handler.instance);
    }
  }
  for (void *instance : live_) {
    if (std::find(attached.begin(), attached.end(), instance) == attached.end()) {
      handler().destroy(instance);
    }
  }
}

// An address may come back after destroy(), which takes it off the list; answering one still on it
// would mean two owners of one instance.
void *CaseHost::create() {
  void *instance = handler().create();
  run_.require(instance != nullptr, "create answered null");
  run_.require(std::find(live_.begin(), live_.end(), instance) == live_.end(),
               "create answered an instance that is still live");
  live_.push_back(instance);
  return instance;
}

// An attached instance has to be detached first, as the session also destroys what its items
// carry. It leaves live_ so that the destructor does not destroy it a second time.
void CaseHost::destroy(void *instance) {
  live_.erase(std::remove(live_.begin(), live_.end(), instance), live_.end());
  handler().destroy(instance);
}

void CaseHost::copy(const void *from, void *to) {
  int32_t result = handler().copy(from, to);
  run_.require(result == 0, "copy answered " + std::to_string(result) + ", not 0");
}

Block CaseHost::save(void *instance) {
  hostsim::BlockWriter writer;
  int32_t result = handler().save(instance, writer.state());
  run_.require(result == 0, "save answered " + std::to_string(result) + ", not 0");
  for (size_t i = 0; i < writer.lines().size(); ++i) {
    const std::string &line = writer.lines()[i];
    // The length counts the terminator, so a line of STATE_LINE_LENGTH - 1 bytes is the longest
    // that passes.
    run_.require(line.size() < STATE_LINE_LENGTH,
                 "save wrote line " + std::to_string(i + 1) + " of " + std::to_string(line.size()) +
                     " bytes; a block's line holds " + std::to_string(STATE_LINE_LENGTH - 1));
  }
  return writer.lines();
}

void CaseHost::load(void *instance, const Block &block) {
  hostsim::BlockReader reader(block);
  int32_t result = handler().load(instance, reader.state());
  run_.require(result == 0, "load answered " + std::to_string(result) + ", not 0");
}

std::string CaseHost::description() {
  const char *text = handler().description();
  run_.require(text != nullptr, "description answered null");
  size_t length = strnlen(text, kMaxDescription);
  run_.require(length < kMaxDescription, "description is not terminated within " +
                                             std::to_string(kMaxDescription) + " bytes");
  run_.require(length > 0, "description is empty");
  for (size_t i = 0; i < length; ++i) {
    run_.require(static_cast<unsigned char>(text[i]) >= 0x20 && text[i] != 0x7f,
                 "description holds a control character: \"" +
                     hostsim::printable(std::string(text, length)) + "\"");
  }
  return std::string(text, length);
}

std::vector<ItemId> CaseHost::usedItems(void *instance) {
  const ItemId *list = handler().listUsedItems(instance);
  run_.require(list != nullptr, "listUsedItems answered null, not a 0-terminated list");
  std::vector<ItemId> items;
  for (size_t i = 0; list[i] != 0; ++i) {
    // Tested before the item is kept, so reading stops at index kMaxUsedItems - 1. With a limit of
    // 4, three items and a 0 pass, while a fourth item fails.
    run_.require(i + 1 < kMaxUsedItems, "listUsedItems is not 0-terminated within " +
                                            std::to_string(kMaxUsedItems) + " items");
    items.push_back(list[i]);
  }
  return items;
}

// Takes an item and no instance, so an instance has to be attached before it can be evaluated
// here.
hostsim::LocalMotion CaseHost::evaluate(ItemId item, double time_s) {
  return host().motion.finalMotion(item, time_s);
}

void CaseHost::attach(ItemId item, void *instance) {
  host().scene.find(item)->handlers.push_back({session_->serverName(), &handler(), instance});
}

// Hands the instance back to the caller: it stays in live_ and is not destroyed.
void CaseHost::detach(ItemId item, void *instance) {
  auto &handlers = host().scene.find(item)->handlers;
  handlers.erase(std::remove_if(handlers.begin(), handlers.end(),
                                [&](const hostsim::AttachedHandler &handler) {
                                  return handler.instance == instance;
                                }),
                 handlers.end());
}

// Runs an instance through the handler's functions to show that it still works, starting with a
// reload of its own saved block. It is attached only if it was not already, and detached again in
// that case alone, so the scene's handlers end as they were.
void CaseHost::useInstance(void *instance, ItemId item) {
  load(instance, save(instance));
  const auto &handlers = host().scene.find(item)->handlers;
  const bool attached = std::any_of(
      handlers.begin(), handlers.end(),
      [&](const hostsim::AttachedHandler &handler) { return handler.instance == instance; });
  if (!attached) attach(item, instance);
  for (double time_s : ordinaryTimes()) evaluate(item, time_s);
  if (!attached) detach(item, instance);
  usedItems(instance);
  description();
  void *copied = create();
  copy(instance, copied);
  save(copied);
  destroy(copied);
}

ItemId CaseHost::targetItem() {
  std::vector<ItemId> driven = drivenItems();
  // Prefers an item the scene already drives; the first object is the fallback, and 0 means there
  // is none.
  if (!driven.empty()) return driven.front();
  ItemId first = host().scene.first(hostsim::ItemKind::Object);
  run_.require(first != 0, "the example scene has no object");
  return first;
}

std::vector<double> CaseHost::ordinaryTimes() {
  const hostsim::Scene &scene = host().scene;
  std::vector<double> times;
  // For frames 0 to 60 these are 0, 1, 30 and 60, and the line after the loop adds 0.5, a time
  // between frames.
  const int frames[] = {scene.firstFrame, scene.firstFrame + 1,
                        (scene.firstFrame + scene.lastFrame) / 2, scene.lastFrame};
  for (int frame : frames) times.push_back(frame / scene.framesPerSecond);
  times.push_back((scene.firstFrame + 0.5) / scene.framesPerSecond);
  return times;
}

std::vector<Block> CaseHost::sampleBlocks() {
  std::vector<Block> blocks;
  void *fresh = create();
  // A new instance's block holds the default state, so there is one sample even if the scene has
  // no block for this server.
  blocks.push_back(save(fresh));
  destroy(fresh);
  for (const hostsim::HandlerBlock &block : session_->file().handlerBlocks()) {
    if (block.serverName == session_->serverName()) blocks.push_back(block.lines);
  }
  return blocks;
}

// Checks the codes in a log of host calls against what the host serves; operations not named here
// pass. Logging must have been on during the calls, or there is nothing to check.
void checkHostQuestions(CaseRun &run, const std::vector<hostsim::HostCall> &calls) {
  for (const hostsim::HostCall &call : calls) {
    const std::string code = std::to_string(call.code);
    if (call.op == "getParam" || call.op == "setParam") {
      run.require(call.code == PARAM_POSITION || call.code == PARAM_ROTATION,
                  call.op + " with code " + code +
                      ": MotionAccess serves PARAM_POSITION and PARAM_ROTATION alone");
    } else if (call.op == "param") {
      const int32_t known[] = {PARAM_POSITION, PARAM_RIGHT,    PARAM_UP,
                               PARAM_FORWARD,  PARAM_ROTATION, PARAM_WORLD_POSITION};
      run.require(std::find(std::begin(known), std::end(known), call.code) != std::end(known),
                  "param with code " + code + ", which the host does not serve");
    } else if (call.op == "first") {
      run.require(call.code >= HOST_OBJECT && call.code <= HOST_BONE,
                  "first with item kind " + code + ", which the host does not have");
    }
  }
}

// Compares bytes and not values: a NaN equals the same NaN, which == would deny, and 0.0 differs
// from -0.0, which == would miss.
bool sameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameMotion(const hostsim::LocalMotion &a, const hostsim::LocalMotion &b) {
  for (int i = 0; i < 3; ++i) {
    if (!sameBits(a.position[i], b.position[i]) || !sameBits(a.rotation[i], b.rotation[i]) ||
        !sameBits(a.scale[i], b.scale[i])) {
      return false;
    }
  }
  return true;
}

std::string motionText(const hostsim::LocalMotion &m) {
  char text[256];
  // Seventeen significant digits tell any two doubles apart. A number takes at most 24 characters,
  // so six of them and the words come to 168, within the buffer.
  std::snprintf(text, sizeof text, "position %.17g %.17g %.17g, rotation %.17g %.17g %.17g",
                m.position[0], m.position[1], m.position[2], m.rotation[0], m.rotation[1],
                m.rotation[2]);
  return text;
}

std::string timeText(double time_s) {
  char text[64];
  // Enough digits to reproduce the failing time exactly; 0.1 prints as 0.10000000000000001.
  std::snprintf(text, sizeof text, "%.17g", time_s);
  return text;
}

}  // namespace validate
}  // namespace tools
