// Finding sources by name: a scene of 100 objects with 100 bones each and one
// target whose ten events name bones of the last object. The first evaluate
// finds every source by walking the bones of every object and asking the host
// each one's name (one walk per unresolved event); a later call walks nothing.
// The loaded vestrow.p is driven through its handler table, with the stand-in
// host's services behind it. The host calls of one evaluate are
// counted beside the times (names_asked, items_walked).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "hostsim/files/scene_file.h"
#include "hostsim/link/host_services.h"
#include "hostsim/link/module_loader.h"
#include "hostsim/link/state_lines.h"
#include "model/motion_instance.h"
#include "tests/generator/scene_generator.h"

namespace {

constexpr int kObjects = 100;
constexpr int kBones = 100;
constexpr int kEvents = 10;
constexpr int kEvaluatedFrame = 5;

// The scene, its host and the module's handler, made once for both benchmarks.
struct Rig {
  hostsim::SceneRead read;
  std::unique_ptr<hostsim::LoadedModule> module;
  std::unique_ptr<hostsim::HostServices> host;
  HandlerTable table{};
  ItemId target = 0;
  void *loaded = nullptr;  // as read from the block: no source resolved
  void *working = nullptr;
  std::string error;

  Rig() {
    generator::SceneShape shape;
    shape.objects = kObjects;
    shape.bonesPerObject = kBones;
    shape.keyedChannels = 6;
    shape.keysPerChannel = 3;
    shape.lastFrame = 100;
    shape.drivenTargets = 1;
    read = hostsim::readSceneText(generator::generateScene(shape));
    target = read.scene.findByName(hostsim::ItemKind::Object, generator::generatedDrivenName(1))[0];
    host = std::make_unique<hostsim::HostServices>(read.scene);
    host->logCalls = false;
    try {
      module = hostsim::LoadedModule::open(hostsim::moduleBesideExecutable());
    } catch (const hostsim::Fault &fault) {
      error = fault.what();
      return;
    }
    const hostsim::ServerInfo *server = module->find(CLASS_ITEM_MOTION_HANDLER);
    if (!server ||
        server->activate(HANDLER_VERSION_MAX, host->globalFunc(), &table) != ACTIVATE_OK) {
      error = "the handler did not activate";
      return;
    }
    loaded = table.create();
    working = table.create();
    hostsim::BlockReader reader(blockLines());
    table.load(loaded, reader.state());
    if (static_cast<const MotionInstance *>(loaded)->eventCount != kEvents) {
      error = "the block did not load ten events";
    }
  }
  ~Rig() {
    if (loaded) table.destroy(loaded);
    if (working) table.destroy(working);
  }

  // Ten events, one after another ten frames apart, each driven by one of the
  // last ten bones of the last object, so a walk in host order reaches every bone.
  static std::vector<std::string> blockLines() {
    std::vector<std::string> lines{"1 " + std::to_string(kEvents)};
    for (int e = 0; e < kEvents; ++e) {
      lines.push_back("1");
      lines.push_back(generator::generatedBoneName(kObjects, kBones - kEvents + 1 + e));
      char timing[64];
      std::snprintf(timing, sizeof timing, "%d 0 10 1.000000", e * 10);
      lines.push_back(timing);
      for (const char *assign : {"1", "2", "3", "4", "5", "6"}) {
        lines.push_back(std::string(assign) + " 1.000000");
      }
    }
    return lines;
  }

  void restart() { table.copy(loaded, working); }

  void evaluate() {
    MotionAccess access{};
    access.item = target;
    access.frame = kEvaluatedFrame;
    access.time = kEvaluatedFrame / read.scene.framesPerSecond;
    access.getParam = getParam;
    access.setParam = setParam;
    table.evaluate(working, &access);
  }

  // The host calls one evaluate makes, into the benchmark's counters.
  void countCalls(benchmark::State &state) {
    host->clearCalls();
    host->logCalls = true;
    evaluate();
    host->logCalls = false;
    double names = static_cast<double>(host->countCalls("name"));
    state.counters["names_asked"] = names;
    state.counters["items_walked"] =
        static_cast<double>(host->countCalls("first") + host->countCalls("next"));
    host->clearCalls();
  }

  // The target's own keyed values; what the module sets is kept and not used.
  static void HOST_CALL getParam(int32_t code, double time, double out[3]) {
    Rig &rig = instance();
    hostsim::keyedParam(rig.read.scene, rig.target, code, time, out);
  }
  static void HOST_CALL setParam(int32_t code, const double value[3]) {
    (void)code;
    benchmark::DoNotOptimize(value[0] + value[1] + value[2]);
  }

  static Rig &instance() {
    static Rig rig;
    return rig;
  }
};

bool ready(benchmark::State &state, Rig &rig) {
  if (!rig.error.empty()) {
    state.SkipWithError(rig.error.c_str());
    return false;
  }
  rig.host->makeCurrent();
  return true;
}

// One evaluate with all ten events unresolved: each iteration starts from the
// instance as loaded, copied outside the timed part.
void BM_EvaluateResolvingTenEvents(benchmark::State &state) {
  Rig &rig = Rig::instance();
  if (!ready(state, rig)) return;
  for (auto _ : state) {
    rig.restart();
    auto start = std::chrono::steady_clock::now();
    rig.evaluate();
    auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  rig.restart();
  rig.countCalls(state);
  if (state.counters["names_asked"] == 0) state.SetLabel("evaluate asked for no names");
  state.counters["bones"] = kObjects * kBones;
}
BENCHMARK(BM_EvaluateResolvingTenEvents)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A later evaluate: the sources were found by the call before, nothing is walked.
void BM_EvaluateResolved(benchmark::State &state) {
  Rig &rig = Rig::instance();
  if (!ready(state, rig)) return;
  rig.restart();
  rig.evaluate();
  for (auto _ : state) rig.evaluate();
  rig.countCalls(state);
}
BENCHMARK(BM_EvaluateResolved)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
