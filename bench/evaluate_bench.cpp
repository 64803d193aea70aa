// evaluate with an active event against a host whose calls cost almost nothing,
// beside a floor no implementation can go under: the ten host calls through
// pointers, three atan2 and one square root. The module is the built vestrow.p
// beside the program, loaded and activated as the host does. With repetitions
// the program ends with the ratio of the two medians, what evaluate adds of its
// own; interleave the repetitions so that drift of the machine moves both alike:
//
//   build/native/evaluate_bench --benchmark_repetitions=30
//     --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "bench/median_ratios.h"
#include "hostsim/link/module_loader.h"
#include "model/motion_instance.h"

namespace {

constexpr ItemId kSource = 0x10000001u;
constexpr double kFps = 30.0;

// Answers by code: a turned, tilted source away from the poles.
void HOST_CALL answerParam(ItemId, int32_t code, double, double out[3]) {
  static const double answers[9][3] = {
      {0, 0, 0},       {1, 2, 3}, {0.8, 0.1, -0.6}, {0.1, 0.98, 0.05}, {0.6, -0.15, 0.8},
      {0.3, 0.2, 0.1}, {0, 0, 0}, {0, 0, 0},        {11, 22, 33},
  };
  const double *answer = answers[code & 7 ? code : 8];
  out[0] = answer[0];
  out[1] = answer[1];
  out[2] = answer[2];
}
void HOST_CALL answerGetParam(int32_t code, double, double out[3]) {
  out[0] = code;
  out[1] = -1;
  out[2] = -2;
}
double written[3];
void HOST_CALL takeSetParam(int32_t, const double value[3]) {
  written[0] = value[0];
  written[1] = value[1];
  written[2] = value[2];
}

ItemInfo itemInfo;
SceneInfo sceneInfo;
MotionAccess access;
Messages messages;
int32_t HOST_CALL requestNoFile(const char *, char *, char *, char *, int32_t) {
  return 0;
}

void *HOST_CALL serveGlobal(const char *name, int32_t) {
  if (std::strcmp(name, GLOBAL_ITEM_INFO) == 0) return &itemInfo;
  if (std::strcmp(name, GLOBAL_SCENE_INFO) == 0) return &sceneInfo;
  if (std::strcmp(name, GLOBAL_MESSAGES) == 0) return &messages;
  if (std::strcmp(name, GLOBAL_FILE_REQUEST) == 0) return reinterpret_cast<void *>(requestNoFile);
  return nullptr;
}

void setUpHost() {
  itemInfo.param = answerParam;
  sceneInfo.framesPerSecond = kFps;
  access.time = 14 / kFps;
  access.getParam = answerGetParam;
  access.setParam = takeSetParam;
}

// The module's handler, activated once for the program.
HandlerTable *loadedHandler() {
  static std::unique_ptr<hostsim::LoadedModule> module;
  static HandlerTable table{};
  if (!module) {
    std::string error;
    try {
      module = hostsim::LoadedModule::open(hostsim::moduleBesideExecutable());
    } catch (const hostsim::Fault &fault) {
      error = fault.what();
    }
    const hostsim::ServerInfo *server = module ? module->find(CLASS_ITEM_MOTION_HANDLER) : nullptr;
    if (!server || server->activate(HANDLER_VERSION_MAX, serveGlobal, &table) != ACTIVATE_OK) {
      std::fprintf(stderr, "cannot activate the module's handler: %s\n",
                   error.empty() ? "activation failed" : error.c_str());
      return nullptr;
    }
  }
  return &table;
}

void Evaluate(benchmark::State &state) {
  setUpHost();
  HandlerTable *handler = loadedHandler();
  if (!handler) {
    state.SkipWithError("no module");
    return;
  }
  auto *instance = static_cast<MotionInstance *>(handler->create());
  // A full list, the active event last-but-one so the scan passes over one.
  instance->eventCount = MAX_EVENTS;
  for (int e = 0; e < MAX_EVENTS; ++e) {
    MotionEvent &event = instance->events[e];
    event.putFrame = e == MAX_EVENTS - 2 ? 10 : 100 * e + 1000;
    event.endFrame = 40;
    event.playRate = 0.5;
    event.itemId = kSource;
    event.resolved = 1;
    const ChannelAssign words[6] = {ASSIGN_X | ASSIGN_WORLD, ASSIGN_H, 0,
                                    ASSIGN_H | ASSIGN_WORLD, ASSIGN_Y, ASSIGN_B};
    for (int n = 0; n < CHANNEL_COUNT; ++n) event.assign[n] = words[n];
  }
  MotionAccess *target = &access;
  for (auto _ : state) {
    benchmark::DoNotOptimize(target);
    handler->evaluate(instance, target);
    benchmark::DoNotOptimize(written);
  }
  // The event must have driven the target, or the figure is of an early return.
  if (instance->lastSourceItem != kSource) state.SkipWithError("no event was active");
  handler->destroy(instance);
}
BENCHMARK(Evaluate);

void Floor(benchmark::State &state) {
  setUpHost();
  ItemInfo *info = &itemInfo;
  MotionAccess *target = &access;
  for (auto _ : state) {
    benchmark::DoNotOptimize(info);
    benchmark::DoNotOptimize(target);
    double t = target->time;
    double ownPosition[3], ownRotation[3], world[3], right[3], up[3], forward[3], local[3],
        localRotation[3];
    target->getParam(PARAM_POSITION, t, ownPosition);
    target->getParam(PARAM_ROTATION, t, ownRotation);
    info->param(kSource, PARAM_WORLD_POSITION, t, world);
    info->param(kSource, PARAM_RIGHT, t, right);
    info->param(kSource, PARAM_UP, t, up);
    info->param(kSource, PARAM_FORWARD, t, forward);
    info->param(kSource, PARAM_POSITION, t, local);
    info->param(kSource, PARAM_ROTATION, t, localRotation);
    double cy = std::sqrt(forward[2] * forward[2] + forward[0] * forward[0]);
    double angles[3] = {std::atan2(forward[0], forward[2]), std::atan2(-forward[1], cy),
                        std::atan2(right[1], up[1])};
    target->setParam(PARAM_POSITION, world);
    target->setParam(PARAM_ROTATION, angles);
    benchmark::DoNotOptimize(written);
  }
}
BENCHMARK(Floor);

}  // namespace

int main(int argc, char **argv) {
  return bench::runWithRatiosOfMedians(argc, argv, {{"Evaluate", "Floor"}});
}
