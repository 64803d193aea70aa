// What the module's name walk costs the host: the stand-in host's "LW Item
// Info" answers, called through the record's function pointers as the module
// calls them, on a scene of one rig of 100 objects x 100 bones beside 10,000
// more objects (the driven targets of the 10,000-item bake). A walk asks, for
// every object, next and the first of its bones, and for every bone, next and
// name: about 40,000 calls, each counted; the figure is the time per call.
// Beside them: names asked of items in no order (found by id), and a scene
// built by adding items with a lookup after each add.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hostsim/link/host_services.h"
#include "hostsim/scene/scene.h"

namespace {

constexpr int kRigObjects = 100;
constexpr int kBonesPerObject = 100;
constexpr int kOtherObjects = 10'000;

// Objects first, each with its chain of bones, then the other objects, as a
// scene file lists them.
void addRig(hostsim::Scene &scene) {
  for (int o = 1; o <= kRigObjects; ++o) {
    std::string object = "Object " + std::to_string(o);
    ItemId id = scene.add(hostsim::ItemKind::Object, object);
    ItemId parent = 0;
    for (int b = 1; b <= kBonesPerObject; ++b) {
      parent =
          scene.add(hostsim::ItemKind::Bone, object + " Bone " + std::to_string(b), parent, id);
    }
  }
  for (int t = 1; t <= kOtherObjects; ++t) {
    scene.add(hostsim::ItemKind::Object, "Driven " + std::to_string(t));
  }
}

struct Rig {
  hostsim::Scene scene;
  hostsim::HostServices host{scene};
  const ItemInfo *info = nullptr;

  Rig() {
    addRig(scene);
    host.logCalls = false;
    info = static_cast<const ItemInfo *>(host.globalFunc()(GLOBAL_ITEM_INFO, 0));
  }
  static Rig &instance() {
    static Rig rig;
    return rig;
  }
};

// Times `pass` (one walk, or one round of questions, returning how many calls
// it made) over and over: the time per call (per_call), and the calls a pass.
template <typename Pass>
void timeCalls(benchmark::State &state, Pass pass) {
  Rig &rig = Rig::instance();
  rig.host.makeCurrent();
  int64_t calls = 0;
  for (auto _ : state) calls += pass(rig.info);
  state.counters["calls"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
  state.counters["per_call"] = benchmark::Counter(
      static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The module's walk for a bone's name: every object, every bone of each.
void BM_ItemInfo_BoneWalk(benchmark::State &state) {
  timeCalls(state, [](const ItemInfo *info) {
    int64_t calls = 1;
    for (ItemId object = info->first(HOST_OBJECT, 0); object != 0; object = info->next(object)) {
      for (ItemId bone = info->first(HOST_BONE, object); bone != 0; bone = info->next(bone)) {
        benchmark::DoNotOptimize(info->name(bone));
        calls += 2;
      }
      calls += 2;
    }
    return calls;
  });
}
BENCHMARK(BM_ItemInfo_BoneWalk)->Unit(benchmark::kMicrosecond);

// The walk for an object's name: first, then next and name of every object.
void BM_ItemInfo_ObjectWalk(benchmark::State &state) {
  timeCalls(state, [](const ItemInfo *info) {
    int64_t calls = 1;
    for (ItemId object = info->first(HOST_OBJECT, 0); object != 0; object = info->next(object)) {
      benchmark::DoNotOptimize(info->name(object));
      calls += 2;
    }
    return calls;
  });
}
BENCHMARK(BM_ItemInfo_ObjectWalk)->Unit(benchmark::kMicrosecond);

// Names and parents of items asked in no order: each found by its id.
void BM_ItemInfo_ByIdInNoOrder(benchmark::State &state) {
  std::vector<ItemId> ids;
  for (const hostsim::Item &item : Rig::instance().scene.items()) ids.push_back(item.id);
  std::shuffle(ids.begin(), ids.end(), std::mt19937(15));
  timeCalls(state, [&ids](const ItemInfo *info) {
    for (ItemId id : ids) {
      benchmark::DoNotOptimize(info->name(id));
      benchmark::DoNotOptimize(info->parent(id));
    }
    return 2 * static_cast<int64_t>(ids.size());
  });
}
BENCHMARK(BM_ItemInfo_ByIdInNoOrder)->Unit(benchmark::kMicrosecond);

// A scene built by adding items, each add followed by a lookup (as a handler
// that adds items and then asks about them does): linear in the items.
void BM_Scene_AddThenFind(benchmark::State &state) {
  const int items = static_cast<int>(state.range(0));
  for (auto _ : state) {
    hostsim::Scene scene;
    for (int i = 0; i < items; ++i) {
      ItemId id = scene.add(hostsim::ItemKind::Object, "Item");
      benchmark::DoNotOptimize(scene.find(id));
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * items);
}
BENCHMARK(BM_Scene_AddThenFind)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
