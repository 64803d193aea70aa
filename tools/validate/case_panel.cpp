// The panel case: the settings panel opened and closed as a person does, and
// a seeded run of random actions on it.
#include <chrono>
#include <filesystem>
#include <system_error>

#include "hostsim/panel/panel_toolkit.h"
#include "tools/bake/worker_process.h"
#include "tools/validate/case_host.h"
#include "tools/validate/random_panel_user.h"
#include "tools/validate/validate_cases.h"

namespace tools::validate {

namespace {

// The random run ends after this long, or after this many actions.
constexpr double kRandomSeconds = 2.0;
constexpr int kMostActions = 20000;

// A folder for the files the panel writes, gone with the case.
class ScratchFolder {
 public:
  // Process id and seed together keep cases that run at the same time out of each other's folder.
  // Errors are left in the error code, so a folder that cannot be made does not end the case here.
  explicit ScratchFolder(uint64_t seed) {
    std::error_code error;
    path_ = std::filesystem::temp_directory_path(error) /
            ("vestrow-validate-" + std::to_string(thisProcessId()) + "-" + std::to_string(seed));
    std::filesystem::create_directories(path_, error);
  }
  // The error code form is used because this may run while a CaseFailed unwinds, when a second
  // exception would end the process.
  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// Runs one panel activation at a time and judges it once control is back from the module. The
// toolkit lives across openings, so its list may already hold earlier panels; broken_ keeps a
// failure found inside the activation until it can be thrown.
class PanelOpener {
 public:
  PanelOpener(CaseRun &run, CaseHost &h, const hostsim::ServerInfo &server)
      : run_(run), h_(h), server_(server), toolkit_(h.host().services) {
    toolkit_.recordOps = false;
  }
  hostsim::PanelToolkit &toolkit() { return toolkit_; }

  // One activation of the panel on `instance`, `user` playing it while it is
  // open; a failure `user` leaves in `broken` fails the case once the
  // activation has returned. The panel must open once and be destroyed.
  void open(void *instance, const std::function<int32_t(hostsim::ToolkitPanel &)> &user) {
    size_t before = toolkit_.panels().size();
    int openings = 0;
    broken_.clear();
    // The driver runs inside the module's activation: nothing may unwind through it.
    toolkit_.driver = [&](hostsim::ToolkitPanel &panel) -> int32_t {
      ++openings;
      try {
        return user(panel);
      } catch (const std::exception &error) {
        broken_ = std::string("the host stopped: ") + error.what();
      } catch (const CaseFailed &failed) {
        broken_ = failed.why;
      }
      return 0;
    };
    int32_t result = server_.activate(INTERFACE_VERSION, h_.host().services.globalFunc(), instance);
    // The driver refers to locals of this call, so it must not stay set after it returns.
    toolkit_.driver = nullptr;
    h_.host().services.messages.clear();
    // Comes first because it names the exact action or error; the checks below would give a vaguer
    // reason for the same trouble.
    if (!broken_.empty()) run_.fail(broken_);
    run_.checkViolations();
    run_.require(result == ACTIVATE_OK,
                 "the panel's activation answered " + std::to_string(result) + ", not 0");
    run_.require(openings > 0, "the activation answered 0 and opened no panel");
    run_.require(openings == 1, "one activation opened " + std::to_string(openings) + " panels");
    for (size_t i = before; i < toolkit_.panels().size(); ++i) {
      run_.require(toolkit_.panels()[i]->destroyed,
                   "panel \"" + toolkit_.panels()[i]->title +
                       "\" was left undestroyed when its activation returned");
    }
  }
  // Only stores the reason, since it is called from inside the module's activation; open throws it
  // afterwards. It has to be called while open runs, because open clears broken_ at its start.
  void fail(const std::string &why) { broken_ = why; }

 private:
  CaseRun &run_;
  CaseHost &h_;
  const hostsim::ServerInfo &server_;
  hostsim::PanelToolkit toolkit_;
  std::string broken_;
};

}  // namespace

void runPanelCase(CaseRun &run, const std::string &modulePath) {
  CaseHost h(run, modulePath);
  const hostsim::ServerInfo *server = h.session().module().find(CLASS_ITEM_MOTION_INTERFACE);
  if (!server)
    run.skip("the module has no settings panel (no " CLASS_ITEM_MOTION_INTERFACE " server)");
  const ItemId item = h.targetItem();
  // The same instance serves the whole case, so each opening starts from what the earlier ones
  // left in it.
  void *instance = h.session().instanceOf(item);
  PanelOpener opener(run, h, *server);

  run.step("opening the settings panel and closing it by OK");
  opener.open(instance, [](hostsim::ToolkitPanel &) { return 1; });
  run.step("opening the settings panel and closing it by Cancel");
  opener.open(instance, [](hostsim::ToolkitPanel &) { return 0; });

  ScratchFolder folder(run.seed());
  RandomPanelUser user(opener.toolkit(), run.seed(), folder.path());
  const auto start = std::chrono::steady_clock::now();
  auto timeLeft = [&] {
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() < kRandomSeconds;
  };
  int actions = 0, openings = 0;
  // Both limits span all openings together. Because of the clock, two runs with one seed can stop
  // after different numbers of actions.
  while (actions < kMostActions && timeLeft()) {
    ++openings;
    run.step("random user actions (seed " + std::to_string(run.seed()) + "), opening " +
             std::to_string(openings));
    opener.open(instance, [&](hostsim::ToolkitPanel &panel) -> int32_t {
      while (actions < kMostActions && timeLeft()) {
        const size_t violations = run.violations().size();
        std::string done = user.act(panel);
        ++actions;
        // With 3 violations before the action and 5 after, index 3 is the first one it caused, so
        // the failure names the action to blame.
        if (run.violations().size() > violations) {
          opener.fail("action " + std::to_string(actions) + " (" + done +
                      "): the module broke the host interface: " + run.violations()[violations]);
          return 0;
        }
        if (user.closesNow()) return user.closesWithOk() ? 1 : 0;
      }
      // Limits reached with the panel still open: close it as Cancel does.
      return 0;
    });
  }
  run.step("using the instance after " + std::to_string(actions) + " random actions in " +
           std::to_string(openings) + " openings, its panel destroyed");
  // A pointer the instance still holds into a destroyed panel is likely to be used here.
  h.useInstance(instance, item);
  for (double time_s : h.ordinaryTimes()) h.evaluate(item, time_s);
  run.step("opening the settings panel again and closing it by OK");
  opener.open(instance, [](hostsim::ToolkitPanel &) { return 1; });
  run.step("using the instance after its last panel was destroyed");
  h.useInstance(instance, item);
}

}  // namespace tools::validate
