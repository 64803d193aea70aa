// The stand-in host's motion: what an item's channels, its attached motion
// handlers and its parent chain make of it at any time, and the `param`
// answers a module reads from that.
//
// One evaluation
//   An evaluation is the life of an Evaluation object or, without one, of one
//   public call (with everything the handlers it starts ask). Within one call
//   each item's final motion and world transform at a time are worked out
//   once, whoever asks: a module's evaluate asks six questions of its source,
//   and without this a chain of driven items would re-run every handler below
//   it six times per link. Across the calls of an Evaluation, what handlers
//   were answered about driven items (their final motion at a time) is kept,
//   so that a host asking item after item, each read by the next, works every
//   link out once or twice rather than a chain's length of times; the rest
//   (keys, world transforms, the final motion a call itself asked for) is
//   worked out afresh in each call, which costs little and keeps what is held
//   small and in cache. Nothing is kept between evaluations, so edits to the
//   scene between them are seen; the scene must not change during one, except
//   for items a handler adds, after which everything is worked out afresh.
//
// Cycles
//   An item is in progress from the moment its handlers start at some time
//   until its final motion there is known. A question about an item in
//   progress that the evaluation has not answered yet, at any time, is
//   answered from its keys, and that answer is not kept as the item's final
//   motion. Cutting by item rather than by (item, time) keeps play rates other
//   than 1 from recursing through ever new times. Answers once found are kept:
//   in a cycle (A's handler reads B, whose handler reads A) asked about A
//   first, B is worked out from A's keys and A from that B, and B keeps that
//   answer for the rest of the evaluation, as in a host that evaluates in
//   dependency order and meets a loop. What a cycle gives thus depends on which
//   of its items an evaluation is asked about first; without a cycle, every
//   answer is the same however the questions are grouped into evaluations.
//
// Depth
//   A handler's question about a driven source is answered by running the
//   source's handlers from inside the module's evaluate, so a chain of driven
//   items recurses through the module, one level per link. Up to kNativeDepth
//   nested handler runs do just that. A question that would go deeper is not
//   run: it and every handler run still on the native stack are abandoned.
//   From there on every question is answered with zeros and nothing is kept;
//   the abandoned runs finish (a module's call cannot be stopped), and the
//   outermost call then works through them as an explicit stack of tasks, the
//   question that went too deep on top: each task runs its handlers with the
//   native stack empty, finds what it asks already known (or abandons again,
//   kNativeDepth further down), and is popped once its final motion is known.
//   Waiting tasks stay in progress, so every question is answered as unbounded
//   recursion would answer it, cycles included, whatever times the play rates
//   ask for; the native stack holds at most kNativeDepth handler runs however
//   long the chain. The cost: in a chain deeper than kNativeDepth, evaluated
//   from its far end, each abandoned handler runs twice, and its host calls
//   are made (and logged) twice, the first time with zeros for what it asked
//   after the abandoning. Sources are found by asking rather than from a
//   handler's listUsedItems, which names the items it read at its latest
//   evaluation but not the times it will read them at.
//
// Parent chains are walked in a loop, with a mark per item to find where one
// repeats: linear in depth.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "hostsim/evaluation/timed_memo.h"
#include "hostsim/link/host_services.h"
#include "hostsim/scene/scene.h"
#include "hostsim/scene/transform.h"

namespace hostsim {

// An item's motion relative to its parent; angles in radians.
struct LocalMotion {
  Vec3 position{0, 0, 0};
  Vec3 rotation{0, 0, 0};  // heading, pitch, bank
  Vec3 scale{1, 1, 1};
};

// The item's keyed channels at `time_s`, no handlers; an unknown item is at rest.
LocalMotion keyedMotion(const Scene &scene, ItemId item, double time_s);

class KeptFinals;

class Motion {
 public:
  // Nested handler runs on the native stack before the rest is worked as tasks:
  // deeper than the chains of driven items of any usual scene, and a small part
  // of what a thread's stack holds, with the module's frames between the host's.
  static constexpr size_t kNativeDepth = 32;

  // Becomes `services`' param source until destroyed.
  Motion(Scene &scene, HostServices &services);
  ~Motion();
  Motion(const Motion &) = delete;
  Motion &operator=(const Motion &) = delete;

  // Keeps one evaluation open across calls, as a host evaluating the whole
  // scene at a time does: each item at each time is worked out once in it.
  // Evaluations nest; the outermost one forgets what was found when it ends.
  class Evaluation {
   public:
    explicit Evaluation(Motion &motion);
    ~Evaluation();
    Evaluation(const Evaluation &) = delete;
    Evaluation &operator=(const Evaluation &) = delete;

   private:
    Motion &motion_;
  };

  // The item's final motion: its keys, then every attached handler in slot order,
  // each seeing what the one before it set.
  LocalMotion finalMotion(ItemId item, double time_s);
  // The parent's world transform times the item's own; a parent loop is cut where
  // an item repeats.
  Transform world(ItemId item, double time_s);
  // The answer to `param` for codes PARAM_POSITION, _ROTATION (final local motion),
  // _WORLD_POSITION (the parent's world transform applied to the local position),
  // _RIGHT, _UP, _FORWARD (columns of the world transform's linear part, scaled,
  // not normalised); zeros for any other code.
  void param(ItemId item, int32_t code, double time_s, double out[3]);

  // How many handler runs may nest on the native stack (at least 1): a host
  // with a small stack, or a test of the tasks, takes fewer than kNativeDepth.
  void setNativeDepth(size_t depth) { nativeDepth_ = depth < 1 ? 1 : depth; }

  // Whether any item is in progress: handlers running or waiting as tasks.
  bool busy() const { return inProgressCount_ != 0; }
  // Items' handlers run so far (each run runs every handler of the item).
  uint64_t handlerRuns() const { return handlerRuns_; }

 private:
  // A handler run: an item at a time.
  struct Run {
    ItemId item;
    double time_s;
  };
  // What this evaluation has found out about an item at one time.
  struct Known {
    bool hasKeyed = false;
    bool hasFinal = false;
    bool hasWorld = false;
    uint64_t walk = 0;  // the parent walk that last passed this item
    LocalMotion keyed;
    LocalMotion final;
    Transform world;
  };
  // A handler of a run, as the item's list held it when the run began.
  struct HandlerCall {
    const HandlerTable *table;
    void *instance;
  };
  // An item on a parent walk: its scene entry and what is known of it.
  struct Link {
    ItemId id;
    const Item *item;
    Known *known;
  };

  // Answers `question` at the outermost call: works off the tasks abandoned
  // runs leave and asks again until it is answered whole.
  template <typename Question>
  auto answer(Question question) -> decltype(question());
  void queueAbandonedRuns(bool fromTask);
  void workTasks();

  // The evaluation's answers. `found` (when given) is set false for an answer
  // that is not the item's final motion: a cut or, while abandoning, zeros.
  LocalMotion finalOf(ItemId item, double time_s, bool *found = nullptr);
  LocalMotion finalOf(Known &entry, const Item *item, ItemId id, double time_s, bool *found);
  LocalMotion runHandlers(ItemId item, double time_s);
  Transform worldOf(ItemId item, double time_s, bool *found = nullptr);
  void paramOf(ItemId item, int32_t code, double time_s, double out[3]);

  Known &known(ItemId item, double time_s) { return known_.at(item, time_s); }
  const LocalMotion &keyed(Known &entry, ItemId item, double time_s);
  // Forgets what was found once a handler has added items: a parent named
  // before it existed would now be found.
  void noticeNewItems();
  size_t indexOf(const Item *item) const {
    return static_cast<size_t>(item - scene_.items().data());
  }

  Scene &scene_;
  HostServices &services_;
  int evaluations_ = 0;     // Evaluation objects open, nested through handlers
  bool answering_ = false;  // an outermost call is answering
  bool hostAsks_ = false;   // it asks for hostAsked_'s final motion
  Run hostAsked_{0, 0};
  size_t nativeDepth_ = kNativeDepth;
  std::vector<Run> running_;  // handler runs on the native stack, outermost first
  std::vector<Run> tasks_;    // abandoned runs waiting, the next one last
  bool abandoning_ = false;
  std::vector<Run> abandoned_;  // running_ when a question went too deep
  Run tooDeep_{0, 0};           // that question
  uint64_t walks_ = 0;
  uint64_t handlerRuns_ = 0;
  uint64_t cleared_ = 0;       // times noticeNewItems forgot everything
  size_t knownItemCount_ = 0;  // the scene's item count when `known_` was begun
  // What the outermost call has found so far.
  TimedMemo<Known> known_;
  // Driven items' final motions that an open Evaluation keeps across calls.
  std::unique_ptr<KeptFinals> kept_;
  // The items of running_ and tasks_: a mark by position in the scene.
  std::vector<uint8_t> inProgress_;
  size_t inProgressCount_ = 0;
  bool inProgress(const Item *item) const {
    size_t at = static_cast<size_t>(item - scene_.items().data());
    return at < inProgress_.size() && inProgress_[at] != 0;
  }
  void markInProgress(const Item *item, bool inProgress);
  void forgetInProgress();
  // Stacks that nested calls share, each call using what lies above where it
  // began (so nothing is allocated once they have grown): the handler lists of
  // the runs, and the links of the parent walks.
  std::vector<HandlerCall> handlerCalls_;
  std::vector<Link> links_;
};

}  // namespace hostsim
