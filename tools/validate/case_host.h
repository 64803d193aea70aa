// The stand-in host a case runs the module in: the example scene's items (and
// its blocks, for a module serving under the name they give), the module
// loaded and its motion handler activated. Every call into the module goes
// through here and is checked against what the handler table promises.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "hostsim/evaluation/motion.h"
#include "tools/session/scene_session.h"
#include "tools/validate/case_run.h"

namespace tools::validate {

using Block = std::vector<std::string>;

// The longest used-item list taken as terminated.
constexpr size_t kMaxUsedItems = 4096;
// The longest description taken as terminated.
constexpr size_t kMaxDescription = 4096;

class CaseHost {
 public:
  // Skips the case when the module has no motion handler; fails it when the
  // module does not load or its handler does not activate.
  CaseHost(CaseRun &run, const std::string &modulePath);
  ~CaseHost();

  SceneSession &session() { return *session_; }
  hostsim::Host &host() { return session_->host(); }
  const HandlerTable &handler() { return session_->host().handler(); }
  CaseRun &run() { return run_; }

  // A new instance, or the case fails (null, or one already live).
  void *create();
  void destroy(void *instance);
  void copy(const void *from, void *to);
  Block save(void *instance);
  void load(void *instance, const Block &block);
  // The handler's description, checked: text, terminated, not empty.
  std::string description();
  // The instance's used items, checked: a list, 0-terminated within kMaxUsedItems.
  std::vector<ItemId> usedItems(void *instance);
  // The item's final motion at `time_s`, its handlers run, in an evaluation of its own.
  hostsim::LocalMotion evaluate(ItemId item, double time_s);
  // Attaches `instance` to `item` (after its other handlers) / takes it off again.
  void attach(ItemId item, void *instance);
  void detach(ItemId item, void *instance);

  // Uses `instance` as a host does between other calls: its block saved and
  // loaded back, evaluated on `item` at a few ordinary times, its used items
  // and the description read, copied into a new instance that is destroyed.
  void useInstance(void *instance, ItemId item);
  // The item instances are tried on: the first the scene drives, else its first object.
  ItemId targetItem();
  // Ordinary times to evaluate at: frames of the scene's range, in seconds.
  std::vector<double> ordinaryTimes();

  // A fresh instance's block, then each block of the scene for the module's server.
  std::vector<Block> sampleBlocks();
  // Items of the scene carrying an instance of the module.
  std::vector<ItemId> drivenItems() { return session_->drivenItems(); }
  // Live instances this host created.
  size_t liveCount() const { return live_.size(); }

 private:
  CaseRun &run_;
  std::unique_ptr<SceneSession> session_;
  std::vector<void *> live_;
};

// Fails the case at the first call the module made that the host does not
// serve: a parameter code MotionAccess or `param` does not have, an item kind
// `first` does not know.
void checkHostQuestions(CaseRun &run, const std::vector<hostsim::HostCall> &calls);

// The same double, bit for bit (a NaN is the same as itself).
bool sameBits(double a, double b);
bool sameMotion(const hostsim::LocalMotion &a, const hostsim::LocalMotion &b);
std::string motionText(const hostsim::LocalMotion &motion);
// A time as a report shows it: "inf", "-1e+300", "2.5".
std::string timeText(double time_s);

}  // namespace tools::validate
