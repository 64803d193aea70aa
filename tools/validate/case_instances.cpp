// The instances case: the life of an instance, its two small answers, and
// its block of scene lines.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "hostsim/text/printable.h"
#include "tools/validate/allocated_bytes.h"
#include "tools/validate/case_host.h"
#include "tools/validate/trial_blocks.h"
#include "tools/validate/validate_cases.h"

namespace tools::validate {

namespace {

// Rounds of create, create, copy, destroy, destroy counted for a leak, after
// a few that let the module settle whatever it allocates once.
constexpr int kLeakRounds = 4096;
constexpr int kSettleRounds = 64;
// A leaked instance takes at least this much of the heap.
constexpr uint64_t kLeastInstance = 8;

// Takes memory from the heap and writes over it, so that what an instance
// freed now holds other bytes; given back when it goes.
class HeapChurn {
 public:
  // Fourteen sizes, 8 bytes doubling up to 65536, with eight blocks of each: 112 blocks and just
  // under 1 MiB in all. The spread makes it likely that one of them lands where an instance of
  // unknown size was freed.
  HeapChurn() {
    for (size_t size = 8; size <= (size_t{1} << 16); size *= 2) {
      for (int i = 0; i < 8; ++i) {
        void *block = std::malloc(size);
        // A size the heap refuses is skipped, which only makes the churn smaller.
        if (!block) continue;
        std::memset(block, 0xa5, size);
        blocks_.push_back(block);
      }
    }
  }
  ~HeapChurn() {
    for (void *block : blocks_) std::free(block);
  }

 private:
  std::vector<void *> blocks_;
};

// Names the first differing line, counted from 1, or the two lengths when one block is a prefix of
// the other: {a, b} against {a} gives "2 lines became 1". Callers build this text before require
// looks at its condition, so it must also cope with equal blocks, where its answer goes unused.
std::string differenceText(const Block &before, const Block &after) {
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i] != after[i]) {
      return "line " + std::to_string(i + 1) + " \"" + hostsim::printable(before[i]) +
             "\" became \"" + hostsim::printable(after[i]) + "\"";
    }
  }
  return std::to_string(before.size()) + " lines became " + std::to_string(after.size());
}

void checkLifecycle(CaseRun &run, CaseHost &h, const std::vector<Block> &samples) {
  const ItemId item = h.targetItem();
  for (size_t k = 0; k < samples.size(); ++k) {
    run.step("a copy of an instance loaded from block " + std::to_string(k + 1) +
             ", after its source is destroyed");
    void *source = h.create();
    h.load(source, samples[k]);
    // Saved while the source still lives, as the reference for the copy.
    Block saved = h.save(source);
    void *copied = h.create();
    h.copy(source, copied);
    h.destroy(source);
    // Made after the source is freed, since only then can its memory be taken, and kept to the end
    // of the round so that the copy is saved, evaluated and destroyed while those bytes stay
    // overwritten. A copy that shares storage with its source then tends to show it.
    HeapChurn churn;
    Block copySaved = h.save(copied);
    run.require(copySaved == saved, "the copy saves other lines than its source did (" +
                                        differenceText(saved, copySaved) +
                                        "): it does not stand alone");
    h.attach(item, copied);
    for (double time_s : h.ordinaryTimes()) h.evaluate(item, time_s);
    // Taken off before it is destroyed, or the item would keep a handler that is gone.
    h.detach(item, copied);
    h.usedItems(copied);
    h.destroy(copied);
  }
}

void checkLeaks(CaseRun &run, CaseHost &h) {
  run.step(std::to_string(kLeakRounds) + " rounds of create, create, copy, destroy, destroy");
  auto round = [&] {
    void *a = h.create();
    void *b = h.create();
    h.copy(a, b);
    h.destroy(a);
    h.destroy(b);
  };
  for (int i = 0; i < kSettleRounds; ++i) round();
  std::optional<uint64_t> before = allocatedBytes();
  for (int i = 0; i < kLeakRounds; ++i) round();
  std::optional<uint64_t> after = allocatedBytes();
  // Without both readings there is nothing to judge. Leaving on no growth also keeps the unsigned
  // subtraction below from wrapping.
  if (!before || !after || *after <= *before) return;
  const uint64_t grown = *after - *before;
  // The limit is 4096 * 8 = 32768 bytes: one lost 8-byte instance a round reaches it and fails,
  // while smaller growth passes as noise in the heap.
  run.require(grown < kLeakRounds * kLeastInstance,
              "the heap grew by " + std::to_string(grown) + " bytes over the rounds (" +
                  std::to_string(grown / kLeakRounds) + " a round): instances are leaked");
}

void checkRoundTrips(CaseRun &run, CaseHost &h, const std::vector<Block> &samples) {
  const ItemId item = h.targetItem();
  for (size_t k = 0; k < samples.size(); ++k) {
    const std::string name = "block " + std::to_string(k + 1);
    run.step(name + " loaded, saved, loaded into a new instance and saved again");
    void *first = h.create();
    h.load(first, samples[k]);
    Block saved = h.save(first);
    void *second = h.create();
    h.load(second, saved);
    Block again = h.save(second);
    // The first save is the reference, not the sample: a module may rewrite a block as it loads
    // it, but its own output must come back unchanged.
    run.require(again == saved, "the second save differs: " + differenceText(saved, again));
    run.step(name + " evaluated, then its used items looked up");
    h.attach(item, first);
    for (double time_s : h.ordinaryTimes()) h.evaluate(item, time_s);
    h.detach(item, first);
    for (ItemId used : h.usedItems(first)) {
      char id[16];
      std::snprintf(id, sizeof id, "%08x", static_cast<unsigned>(used));
      run.require(h.host().scene.find(used) != nullptr, std::string("listUsedItems names item ") +
                                                            id + ", which the scene does not have");
    }
    run.step(name + " saved after its evaluation, loaded and saved again");
    // Evaluation may change what an instance saves, so this block is not compared with the earlier
    // one, only with its own reload.
    saved = h.save(first);
    void *third = h.create();
    h.load(third, saved);
    again = h.save(third);
    run.require(again == saved, "the second save differs: " + differenceText(saved, again));
    h.destroy(first);
    h.destroy(second);
    h.destroy(third);
  }
}

// A violation raised during one trial fails the case at the next step, still under that trial's
// name; the last trial is covered by the step that follows in runInstancesCase.
void checkOddBlocks(CaseRun &run, CaseHost &h, const std::vector<Block> &samples) {
  const ItemId item = h.targetItem();
  for (const TrialBlock &trial : trialBlocks(samples, run.seed())) {
    run.step("load of " + trial.what);
    void *instance = h.create();
    h.load(instance, trial.lines);
    const Block saved = h.save(instance);
    h.usedItems(instance);
    // Whatever a load made of it, what the instance saves loads back.
    void *again = h.create();
    h.load(again, saved);
    const Block savedAgain = h.save(again);
    h.destroy(again);
    run.require(savedAgain == saved, "its saved block, loaded and saved again, differs: " +
                                         differenceText(saved, savedAgain));
    h.attach(item, instance);
    h.evaluate(item, 0.0);
    h.evaluate(item, 1.0);
    h.detach(item, instance);
    h.destroy(instance);
  }
}

}  // namespace

void runInstancesCase(CaseRun &run, const std::string &modulePath) {
  CaseHost h(run, modulePath);
  run.step("reading the description");
  h.description();
  run.step("a new instance's used items");
  void *fresh = h.create();
  h.usedItems(fresh);
  h.destroy(fresh);
  run.step("saving a new instance");
  const std::vector<Block> samples = h.sampleBlocks();
  checkLifecycle(run, h, samples);
  checkLeaks(run, h);
  checkRoundTrips(run, h, samples);
  checkOddBlocks(run, h, samples);
  run.step("reading the description after every instance is destroyed");
  h.description();
}

}  // namespace tools::validate
