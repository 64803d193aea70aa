// Chains of driven items in the stand-in host, with the vestrow.p beside this
// program. A host evaluates the scene a frame at a time; so do these, every
// driven item at every frame inside one Motion::Evaluation.
//
//   BM_Followers/independent  1,000 followers, each driven by a keyed lead of its own
//   BM_Followers/chain        1,000 followers, each driven by the one before, the
//                             first by a keyed lead; asked in scene order
//   BM_Followers/chain_from_end  the same chain asked from its last follower back,
//                             so each frame's first question goes 1,000 deep
//   BM_DrivenChainDepth/N     one question about the end of a chain of N followers
//   BM_ParentChainDepth/N     the world position of the tip of N items, each
//                             hanging from the one before
//
// Both scenes of BM_Followers hold the same items (1,000 leads, 1,000
// followers) and events; only the sources differ. With repetitions the program
// ends with the ratios of medians, chain / independent:
//
//   build/native/driven_chain_bench --benchmark_repetitions=5
//   --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/median_ratios.h"
#include "hostsim/link/module_loader.h"
#include "hostsim/stand_in_host.h"
#include "model/motion_instance.h"

namespace {

constexpr int kFollowers = 1'000;
constexpr int kFrames = 30;

hostsim::LoadedModule &loadModule(std::unique_ptr<hostsim::LoadedModule> &module) {
  if (!module) {
    module = hostsim::LoadedModule::open(hostsim::moduleBesideExecutable());
  }
  return *module;
}

// A channel keyed at frames 0, 10, 20 and 30.
hostsim::Envelope keyed(double a, double b) {
  hostsim::Envelope envelope;
  for (int k = 0; k < 4; ++k) {
    hostsim::Key key;
    key.time_s = 10.0 * k / 30.0;
    key.value = k % 2 ? b : a;
    envelope.keys.push_back(key);
  }
  return envelope;
}

// A host with `count` keyed leads and `count` followers. Independent: follower
// k is driven by lead k. Chained: by follower k - 1, the first by lead 0.
struct FollowerScene {
  hostsim::Host host;
  std::vector<ItemId> leads, followers;

  FollowerScene(hostsim::LoadedModule &module, int count, bool chained) {
    if (host.activateHandler(module) != ACTIVATE_OK) {
      throw std::runtime_error("the motion handler did not activate");
    }
    host.services.logCalls = false;
    // Every item added before any is looked up: a lookup after an addition
    // indexes the scene again.
    for (int k = 0; k < count; ++k) {
      leads.push_back(host.scene.add(hostsim::ItemKind::Object, "Lead " + std::to_string(k)));
      hostsim::Item &lead = host.scene.items().back();
      lead.channels[hostsim::CH_X] = keyed(k, k + 4);
      lead.channels[hostsim::CH_Y] = keyed(1, -2);
      lead.channels[hostsim::CH_H] = keyed(0, 0.7);
      lead.channels[hostsim::CH_P] = keyed(0.2, -0.1);
    }
    for (int k = 0; k < count; ++k) {
      followers.push_back(
          host.scene.add(hostsim::ItemKind::Object, "Follower " + std::to_string(k)));
    }
    for (int k = 0; k < count; ++k) {
      auto *instance = static_cast<MotionInstance *>(host.attachHandler(followers[k]));
      if (!instance) throw std::runtime_error("the motion handler made no instance");
      MotionEvent &event = instance->events[instance->eventCount++];
      event.putFrame = 0;
      event.startFrame = 0;
      event.endFrame = 100'000;
      event.playRate = 1.0;
      event.itemId = !chained ? leads[k] : k == 0 ? leads[0] : followers[k - 1];
      event.resolved = 1;
      // Position in world terms, the angles as they are.
      const ChannelAssign words[CHANNEL_COUNT] = {ASSIGN_X | ASSIGN_WORLD,
                                                  ASSIGN_Y | ASSIGN_WORLD,
                                                  ASSIGN_Z | ASSIGN_WORLD,
                                                  ASSIGN_H,
                                                  ASSIGN_P,
                                                  ASSIGN_B};
      for (int n = 0; n < CHANNEL_COUNT; ++n) {
        event.assign[n] = words[n];
        event.amplitude[n] = 1.0;
      }
    }
  }
};

// Scenes made on first use and kept for the repetitions; they go before the
// module their instances come from.
struct Made {
  std::unique_ptr<hostsim::LoadedModule> module;
  std::map<std::pair<int, bool>, std::unique_ptr<FollowerScene>> scenes;
  std::map<int, std::unique_ptr<hostsim::Host>> parentChains;
};
Made made;

FollowerScene &sceneOf(int count, bool chained) {
  std::unique_ptr<FollowerScene> &scene = made.scenes[{count, chained}];
  if (!scene) scene = std::make_unique<FollowerScene>(loadModule(made.module), count, chained);
  return *scene;
}

void evaluateFrames(benchmark::State &state, bool chained, bool fromEnd) {
  FollowerScene *scene = nullptr;
  try {
    scene = &sceneOf(kFollowers, chained);
  } catch (const std::exception &error) {
    state.SkipWithError(error.what());
    return;
  }
  hostsim::Motion &motion = scene->host.motion;
  double checksum = 0;
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame) {
      double time_s = frame / 30.0;
      hostsim::Motion::Evaluation evaluation(motion);
      for (int k = 0; k < kFollowers; ++k) {
        ItemId follower = scene->followers[fromEnd ? kFollowers - 1 - k : k];
        checksum += motion.finalMotion(follower, time_s).position[0];
      }
    }
    benchmark::DoNotOptimize(checksum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFollowers * kFrames);
}

void BM_Followers_independent(benchmark::State &state) {
  evaluateFrames(state, false, false);
}
void BM_Followers_chain(benchmark::State &state) {
  evaluateFrames(state, true, false);
}
void BM_Followers_chain_from_end(benchmark::State &state) {
  evaluateFrames(state, true, true);
}
BENCHMARK(BM_Followers_independent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Followers_chain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Followers_chain_from_end)->Unit(benchmark::kMillisecond);

// One question, a fresh evaluation each time, about the last of N followers.
void BM_DrivenChainDepth(benchmark::State &state) {
  int depth = static_cast<int>(state.range(0));
  FollowerScene *scene = nullptr;
  try {
    scene = &sceneOf(depth, true);
  } catch (const std::exception &error) {
    state.SkipWithError(error.what());
    return;
  }
  double checksum = 0;
  for (auto _ : state) {
    checksum += scene->host.motion.finalMotion(scene->followers.back(), 15 / 30.0).position[0];
    benchmark::DoNotOptimize(checksum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * depth);
}
BENCHMARK(BM_DrivenChainDepth)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

// The tip's world position, a fresh evaluation each time, N items deep.
void BM_ParentChainDepth(benchmark::State &state) {
  int depth = static_cast<int>(state.range(0));
  std::unique_ptr<hostsim::Host> &host = made.parentChains[depth];
  if (!host) {
    host = std::make_unique<hostsim::Host>();
    ItemId tip = host->scene.add(hostsim::ItemKind::Object, "Root");
    host->scene.items().back().channels[hostsim::CH_X] = keyed(0, 3);
    for (int k = 1; k < depth; ++k) {
      tip = host->scene.add(hostsim::ItemKind::Object, "Link", tip);
      host->scene.items().back().setConstant(hostsim::CH_X, 1);
      host->scene.items().back().setConstant(hostsim::CH_H, 1e-4);
    }
  }
  ItemId tip = host->scene.items().back().id;
  double world[3];
  for (auto _ : state) {
    host->motion.param(tip, PARAM_WORLD_POSITION, 15 / 30.0, world);
    benchmark::DoNotOptimize(world);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * depth);
}
BENCHMARK(BM_ParentChainDepth)
    ->Arg(25'000)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  return bench::runWithRatiosOfMedians(
      argc, argv,
      {{"BM_Followers_chain", "BM_Followers_independent"},
       {"BM_Followers_chain_from_end", "BM_Followers_independent"}});
}
