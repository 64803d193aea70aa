// The activation case: the interface versions each server serves and refuses,
// and activations that find a service missing.
#include <climits>
#include <set>

#include "hostsim/panel/panel_toolkit.h"
#include "tools/validate/case_host.h"
#include "tools/validate/validate_cases.h"

namespace tools::validate {

namespace {

// Versions around and far from the ones the interface has.
const int32_t kVersionsTried[] = {INT32_MIN, -1, 0, 1, 2, 3, 4, 5, 100, INT32_MAX};

// Keeps the number beside its meaning, so a failure also shows an answer outside the three known
// ones: 7 gives "7, which is no activation answer".
std::string answerText(int32_t result) {
  switch (result) {
    case ACTIVATE_OK:
      return "0 (active)";
    case ACTIVATE_BAD_VERSION:
      return "1 (bad version)";
    case ACTIVATE_BAD_GLOBAL:
      return "2 (a service missing)";
    default:
      return std::to_string(result) + ", which is no activation answer";
  }
}

// The handler's versions; returns the newest it serves.
int32_t checkHandlerVersions(CaseRun &run, CaseHost &h, const hostsim::ServerInfo &server) {
  // 0 stands for no version served until an activation succeeds.
  int32_t served = 0;
  for (int32_t version : kVersionsTried) {
    run.step("activating " CLASS_ITEM_MOTION_HANDLER " at version " + std::to_string(version));
    // A fresh, zeroed table for each version, so that a slot filled by an earlier activation
    // cannot hide one this activation left empty.
    HandlerTable table{};
    int32_t result = server.activate(version, h.host().services.globalFunc(), &table);
    const bool known = version >= HANDLER_VERSION_MIN && version <= HANDLER_VERSION_MAX;
    if (!known) {
      run.require(result == ACTIVATE_BAD_VERSION,
                  "answered " + answerText(result) +
                      " at a version the interface does not have; the answer is 1 (bad version)");
      continue;
    }
    // Within the known range a module may refuse a version, but it may not claim a missing
    // service, since none is withheld here.
    run.require(result == ACTIVATE_OK || result == ACTIVATE_BAD_VERSION,
                "answered " + answerText(result) + " with every service served");
    if (result != ACTIVATE_OK) continue;
    // The versions tried are in ascending order, so the last one accepted is the newest: answers
    // of 0 at 2 and 3 leave 3 here.
    served = version;
    const void *slots[] = {reinterpret_cast<const void *>(table.create),
                           reinterpret_cast<const void *>(table.destroy),
                           reinterpret_cast<const void *>(table.copy),
                           reinterpret_cast<const void *>(table.load),
                           reinterpret_cast<const void *>(table.save),
                           reinterpret_cast<const void *>(table.evaluate),
                           reinterpret_cast<const void *>(table.description),
                           reinterpret_cast<const void *>(table.listUsedItems)};
    const char *names[] = {"create", "destroy",  "copy",        "load",
                           "save",   "evaluate", "description", "listUsedItems"};
    for (size_t i = 0; i < 8; ++i) {
      run.require(slots[i] != nullptr, std::string("the handler table's ") + names[i] +
                                           " is empty after the activation answered 0");
    }
  }
  run.require(served != 0, "refused every version the interface has (" +
                               std::to_string(HANDLER_VERSION_MIN) + " to " +
                               std::to_string(HANDLER_VERSION_MAX) + ")");
  return served;
}

// The services an activation asks for, in the order first asked.
std::vector<std::string> servicesAsked(const hostsim::HostServices &services, size_t from) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (size_t i = from; i < services.calls.size(); ++i) {
    const hostsim::HostCall &call = services.calls[i];
    // insert() reports whether the name is new, so a service asked for twice is listed, and later
    // withheld, once.
    if (call.op == "global" && seen.insert(call.text).second) names.push_back(call.text);
  }
  return names;
}

// Learns from one logged activation which services the handler asks for, then repeats the
// activation once per service with that one missing. After each round, instances made earlier must
// still work, so a failed activation may not disturb what the module set up before. `version` has
// to be one the module accepts, or the answers would be about the version and not the service.
void checkHandlerWithheld(CaseRun &run, CaseHost &h, const hostsim::ServerInfo &server,
                          int32_t version) {
  hostsim::HostServices &services = h.host().services;
  run.step("activating " CLASS_ITEM_MOTION_HANDLER " with every service");
  services.logCalls = true;
  // Drops what was logged earlier, so the list holds just what this activation asks for.
  services.clearCalls();
  HandlerTable table{};
  server.activate(version, services.globalFunc(), &table);
  std::vector<std::string> asked = servicesAsked(services, 0);
  services.logCalls = false;
  services.clearCalls();
  // A live instance, made while every service was there.
  const ItemId item = h.targetItem();
  void *live = h.create();
  for (const std::string &name : asked) {
    run.step("activating " CLASS_ITEM_MOTION_HANDLER " with \"" + name + "\" withheld");
    services.withhold(name);
    HandlerTable withheld{};
    int32_t result = server.activate(version, services.globalFunc(), &withheld);
    // Serves everything again before the answer is judged and the live instance used; the instance
    // is tested for what the activation did to it, not for running without the service.
    services.serveAll();
    // Both answers pass: a module may do without a service it asked for, but it has to say so with
    // 2 if it cannot.
    run.require(result == ACTIVATE_OK || result == ACTIVATE_BAD_GLOBAL,
                "answered " + answerText(result) + "; one missing a service answers 2");
    run.step("using a live instance after the activation with \"" + name + "\" withheld");
    h.useInstance(live, item);
    // The scene's own instances were made before the service was withheld too, so the items they
    // drive are evaluated as well as the new one.
    for (ItemId driven : h.drivenItems()) {
      for (double time_s : h.ordinaryTimes()) h.evaluate(driven, time_s);
    }
  }
  run.step("activating " CLASS_ITEM_MOTION_HANDLER " with every service again");
  // Shows that the failed activations left nothing behind that stops a complete one.
  int32_t result = server.activate(version, services.globalFunc(), &table);
  run.require(result == ACTIVATE_OK, "answered " + answerText(result));
  h.destroy(live);
}

// The settings panel's server: refused versions open nothing, and withheld
// services (those an opening asks for) are answered without a crash.
void checkInterface(CaseRun &run, CaseHost &h, const hostsim::ServerInfo &server) {
  hostsim::HostServices &services = h.host().services;
  hostsim::PanelToolkit toolkit(services);
  // Only the number of panels and openings matters here, not what is drawn in them.
  toolkit.recordOps = false;
  int openings = 0;
  toolkit.driver = [&](hostsim::ToolkitPanel &) {
    ++openings;
    return 0;  // the user cancels
  };
  const ItemId item = h.targetItem();
  void *live = h.create();
  for (int32_t version : kVersionsTried) {
    if (version == INTERFACE_VERSION) continue;
    run.step("activating " CLASS_ITEM_MOTION_INTERFACE " at version " + std::to_string(version));
    // Counted anew before each activation, so that a panel made by one refused version is charged
    // to that version.
    size_t panels = toolkit.panels().size();
    int32_t result = server.activate(version, services.globalFunc(), live);
    run.require(result == ACTIVATE_BAD_VERSION,
                "answered " + answerText(result) +
                    " at a version the interface does not have; the answer is 1 (bad version)");
    // The panel count catches a panel that was made but not opened; `openings` stays 0 through
    // this loop because the accepted version is activated only after it.
    run.require(toolkit.panels().size() == panels && openings == 0,
                "made a panel at a version it refused");
  }
  // The services an opening asks for, learnt on an instance of its own that
  // is destroyed at once, as the panel left it.
  run.step("opening the settings panel once, cancelled");
  void *trial = h.create();
  services.logCalls = true;
  services.clearCalls();
  // The call serves to fill the log, and its answer is not judged. The driver cancels any panel
  // that opens, so no user is needed.
  server.activate(INTERFACE_VERSION, services.globalFunc(), trial);
  std::vector<std::string> asked = servicesAsked(services, 0);
  services.logCalls = false;
  services.clearCalls();
  h.destroy(trial);
  for (const std::string &name : asked) {
    run.step("activating " CLASS_ITEM_MOTION_INTERFACE " with \"" + name + "\" withheld");
    services.withhold(name);
    // The panel is given the live instance itself, so the use below shows whether a cut-short
    // opening damaged it.
    int32_t result = server.activate(INTERFACE_VERSION, services.globalFunc(), live);
    services.serveAll();
    run.require(result == ACTIVATE_OK || result == ACTIVATE_BAD_GLOBAL,
                "answered " + answerText(result) + "; one missing a service answers 2");
    run.step("using a live instance after the panel's activation with \"" + name + "\" withheld");
    h.useInstance(live, item);
  }
  h.destroy(live);
}

}  // namespace

// The handler's newest served version feeds the withheld-service check, so the version check has
// to run first.
void runActivationCase(CaseRun &run, const std::string &modulePath) {
  CaseHost h(run, modulePath);
  const hostsim::LoadedModule &module = h.session().module();
  // Needs no null check: CaseHost skips the case when the module has no handler server. The panel
  // server is optional and is tested for.
  const hostsim::ServerInfo *handler = module.find(CLASS_ITEM_MOTION_HANDLER);
  int32_t version = checkHandlerVersions(run, h, *handler);
  checkHandlerWithheld(run, h, *handler, version);
  if (const hostsim::ServerInfo *panel = module.find(CLASS_ITEM_MOTION_INTERFACE)) {
    checkInterface(run, h, *panel);
  }
}

}  // namespace tools::validate
