// The evaluation case: evaluate at any time, on any state, the same answer
// every time, asking the host only what it serves and only within the call.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "tools/validate/case_host.h"
#include "tools/validate/trial_blocks.h"
#include "tools/validate/validate_cases.h"

namespace tools::validate {

namespace {

std::vector<double> allTimes(CaseHost &h) {
  std::vector<double> times = h.ordinaryTimes();
  const double fps = h.host().scene.framesPerSecond;
  const double odd[] = {-0.0,
                        -1 / fps,
                        -1.0,
                        -1e6,
                        -DBL_MAX,
                        5e-324,
                        1e9,
                        1e15,
                        1e300,
                        DBL_MAX,
                        std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN()};
  times.insert(times.end(), std::begin(odd), std::end(odd));
  return times;
}

std::string itemText(CaseHost &h, ItemId item) {
  const hostsim::Item *found = h.host().scene.find(item);
  return found ? "\"" + found->name + "\"" : "an item";
}

// Each item at each time, the host's calls checked, the motion kept in `seen`
// (or held to it when it is not empty).
void evaluateAll(CaseRun &run, CaseHost &h, hostsim::Host &host, const std::vector<ItemId> &items,
                 const std::vector<double> &times, const std::string &how,
                 std::vector<hostsim::LocalMotion> &seen) {
  const bool compare = !seen.empty();
  size_t at = 0;
  for (ItemId item : items) {
    for (double time_s : times) {
      run.step("evaluating " + itemText(h, item) + " at time " + timeText(time_s) + how);
      host.services.logCalls = true;
      host.services.clearCalls();
      hostsim::LocalMotion motion = host.motion.finalMotion(item, time_s);
      host.services.logCalls = false;
      checkHostQuestions(run, host.services.calls);
      host.services.clearCalls();
      if (!compare) {
        seen.push_back(motion);
      } else {
        run.require(sameMotion(motion, seen[at]),
                    "gave " + motionText(motion) + ", before " + motionText(seen[at]));
      }
      ++at;
    }
  }
}

// Calls that lend the module nothing, after its evaluations: a MotionAccess it
// kept and calls now is reported.
void callsAfterEvaluation(CaseRun &run, CaseHost &h, const std::vector<void *> &instances) {
  run.step("saving and listing used items after the evaluations returned");
  for (void *instance : instances) {
    h.save(instance);
    h.usedItems(instance);
  }
  h.description();
}

// The instances of the scene's items, with a new one on the first.
std::vector<void *> instancesOf(CaseHost &h, const std::vector<ItemId> &items) {
  std::vector<void *> instances;
  for (ItemId item : items) {
    for (const hostsim::AttachedHandler &handler : h.host().scene.find(item)->handlers) {
      if (handler.table == &h.handler()) instances.push_back(handler.instance);
    }
  }
  return instances;
}

// The scene again without the items the driven ones read: only the driven
// items and the objects their bones hang from stay, under their own ids,
// carrying the same instances. Evaluated in a host of its own, which the
// module's services answer from while it lives.
void evaluateWithoutSources(CaseRun &run, CaseHost &h, const std::vector<ItemId> &driven,
                            const std::vector<double> &times) {
  run.step("building the scene without the items the driven ones read");
  const hostsim::Scene &full = h.host().scene;
  std::vector<ItemId> kept = driven;
  for (ItemId item : driven) {
    const hostsim::Item *found = full.find(item);
    if (found->kind == hostsim::ItemKind::Bone && found->boneObject != 0) {
      kept.push_back(found->boneObject);
    }
  }
  auto keeps = [&](ItemId item) { return std::find(kept.begin(), kept.end(), item) != kept.end(); };
  hostsim::Host without;
  without.scene.framesPerSecond = full.framesPerSecond;
  for (const hostsim::Item &item : full.items()) {
    if (!keeps(item.id)) continue;
    ItemId added =
        without.scene.addWithId(item.id, item.kind, item.name, keeps(item.parent) ? item.parent : 0,
                                keeps(item.boneObject) ? item.boneObject : 0);
    hostsim::Item &copy = *without.scene.find(added);
    copy.channels = item.channels;
    copy.pivot = item.pivot;
    copy.handlers = item.handlers;
  }
  without.services.makeCurrent();
  std::vector<hostsim::LocalMotion> seen;
  evaluateAll(run, h, without, driven, times, " with its sources removed", seen);
  for (hostsim::Item &item : without.scene.items()) item.handlers.clear();
  h.host().services.makeCurrent();
}

// Instances in whatever state odd blocks load them into, at every time.
void evaluateOddStates(CaseRun &run, CaseHost &h, const std::vector<double> &times) {
  const ItemId item = h.targetItem();
  hostsim::HostServices &services = h.host().services;
  for (const TrialBlock &trial : trialBlocks(h.sampleBlocks(), run.seed())) {
    void *instance = h.create();
    h.load(instance, trial.lines);
    h.attach(item, instance);
    for (double time_s : times) {
      run.step("evaluating an instance loaded from " + trial.what + " at time " + timeText(time_s));
      services.logCalls = true;
      services.clearCalls();
      h.evaluate(item, time_s);
      services.logCalls = false;
      checkHostQuestions(run, services.calls);
      services.clearCalls();
    }
    h.detach(item, instance);
    h.destroy(instance);
  }
}

}  // namespace

void runEvaluationCase(CaseRun &run, const std::string &modulePath) {
  CaseHost h(run, modulePath);
  const std::vector<double> times = allTimes(h);
  run.step("attaching a new instance, never loaded");
  std::vector<ItemId> driven = h.drivenItems();
  ItemId fresh = h.host().scene.first(hostsim::ItemKind::Object);
  for (ItemId item : driven) {
    if (item == fresh) fresh = h.host().scene.next(fresh);
  }
  run.require(fresh != 0, "the example scene has no object to attach a new instance to");
  h.attach(fresh, h.create());
  driven.push_back(fresh);
  const std::vector<void *> instances = instancesOf(h, driven);

  std::vector<hostsim::LocalMotion> first;
  evaluateAll(run, h, h.host(), driven, times, "", first);
  callsAfterEvaluation(run, h, instances);
  evaluateAll(run, h, h.host(), driven, times, " again", first);
  // In the other order: what an evaluation gives depends on its inputs alone.
  std::vector<double> reversed(times.rbegin(), times.rend());
  std::vector<hostsim::LocalMotion> backwards;
  evaluateAll(run, h, h.host(), driven, reversed, " in reverse order", backwards);
  const size_t perItem = times.size();
  for (size_t i = 0; i < driven.size(); ++i) {
    for (size_t t = 0; t < perItem; ++t) {
      run.require(sameMotion(backwards[i * perItem + (perItem - 1 - t)], first[i * perItem + t]),
                  itemText(h, driven[i]) + " at time " + timeText(times[t]) + " gave " +
                      motionText(backwards[i * perItem + (perItem - 1 - t)]) +
                      " after the later times, " + motionText(first[i * perItem + t]) +
                      " before them");
    }
  }
  evaluateWithoutSources(run, h, driven, times);
  callsAfterEvaluation(run, h, instances);
  evaluateOddStates(run, h, times);
}

}  // namespace tools::validate
