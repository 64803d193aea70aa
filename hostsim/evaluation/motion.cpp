#include "hostsim/evaluation/motion.h"

#include <algorithm>

#include "hostsim/evaluation/kept_finals.h"
#include "hostsim/evaluation/target_access.h"

namespace hostsim {

LocalMotion keyedMotion(const Scene &scene, ItemId id, double time_s) {
  LocalMotion motion;
  const Item *item = scene.find(id);
  if (!item) return motion;
  for (int i = 0; i < 3; ++i) {
    motion.position[i] = item->channels[CH_X + i].valueAt(time_s);
    motion.rotation[i] = item->channels[CH_H + i].valueAt(time_s);
    motion.scale[i] = item->channels[CH_SX + i].valueAt(time_s);
  }
  return motion;
}

Motion::Motion(Scene &scene, HostServices &services)
    : scene_(scene), services_(services), kept_(std::make_unique<KeptFinals>()) {
  services_.setParamSource([this](ItemId item, int32_t code, double time_s, double out[3]) {
    param(item, code, time_s, out);
  });
}

Motion::~Motion() {
  Scene &scene = scene_;
  services_.setParamSource([&scene](ItemId item, int32_t code, double time_s, double out[3]) {
    keyedParam(scene, item, code, time_s, out);
  });
}

Motion::Evaluation::Evaluation(Motion &motion) : motion_(motion) {
  if (motion_.evaluations_++ == 0) motion_.knownItemCount_ = motion_.scene_.items().size();
}

Motion::Evaluation::~Evaluation() {
  if (--motion_.evaluations_ == 0) {
    motion_.known_.clear();
    motion_.kept_->clear();
  }
}

// ---- the outermost call ----

template <typename Question>
auto Motion::answer(Question question) -> decltype(question()) {
  Evaluation evaluation(*this);
  if (answering_) return question();
  // Should anything throw out of a handler's call, the next call starts clean.
  struct Reset {
    Motion &motion;
    ~Reset() {
      motion.answering_ = false;
      motion.hostAsks_ = false;
      motion.abandoning_ = false;
      motion.running_.clear();
      motion.tasks_.clear();
      motion.abandoned_.clear();
      motion.forgetInProgress();
      motion.handlerCalls_.clear();
      motion.links_.clear();
      // What the call worked out is forgotten but for the final motions of
      // driven items, which an evaluation open around it keeps.
      motion.known_.clear();
    }
  } reset{*this};
  answering_ = true;
  for (;;) {
    auto result = question();
    if (!abandoning_) return result;
    queueAbandonedRuns(false);
    workTasks();
  }
}

void Motion::queueAbandonedRuns(bool fromTask) {
  // Outermost first, so the question that went too deep is worked first; the
  // run a task started is that task, already queued.
  for (size_t i = fromTask ? 1 : 0; i < abandoned_.size(); ++i) tasks_.push_back(abandoned_[i]);
  tasks_.push_back(tooDeep_);
  abandoned_.clear();
  abandoning_ = false;
}

void Motion::workTasks() {
  while (!tasks_.empty()) {
    Run task = tasks_.back();
    runHandlers(task.item, task.time_s);
    if (abandoning_) {
      queueAbandonedRuns(true);
      continue;
    }
    tasks_.pop_back();
  }
}

// ---- answers within the evaluation ----

void Motion::markInProgress(const Item *item, bool inProgress) {
  size_t at = static_cast<size_t>(item - scene_.items().data());
  if (at >= inProgress_.size()) inProgress_.resize(scene_.items().size(), 0);
  if ((inProgress_[at] != 0) == inProgress) return;
  inProgress_[at] = inProgress ? 1 : 0;
  inProgressCount_ += inProgress ? 1 : static_cast<size_t>(-1);
}

void Motion::forgetInProgress() {
  if (inProgressCount_ == 0) return;
  std::fill(inProgress_.begin(), inProgress_.end(), 0);
  inProgressCount_ = 0;
}

const LocalMotion &Motion::keyed(Known &entry, ItemId item, double time_s) {
  if (!entry.hasKeyed) {
    entry.keyed = keyedMotion(scene_, item, time_s);
    entry.hasKeyed = true;
  }
  return entry.keyed;
}

void Motion::noticeNewItems() {
  if (knownItemCount_ == scene_.items().size()) return;
  known_.clear();
  kept_->clear();
  ++cleared_;
  knownItemCount_ = scene_.items().size();
}

LocalMotion Motion::finalOf(ItemId id, double time_s, bool *found) {
  if (abandoning_) {
    if (found) *found = false;
    return LocalMotion{};
  }
  return finalOf(known(id, time_s), scene_.find(id), id, time_s, found);
}

LocalMotion Motion::finalOf(Known &entry, const Item *item, ItemId id, double time_s, bool *found) {
  if (found) *found = false;
  if (abandoning_) return LocalMotion{};
  if (entry.hasFinal) {
    if (found) *found = true;
    return entry.final;
  }
  if (!item || item->handlers.empty()) {
    if (found) *found = true;
    return keyed(entry, id, time_s);
  }
  if (!kept_->empty()) {
    if (const LocalMotion *kept = kept_->find(indexOf(item), timeBitsOf(time_s))) {
      entry.final = *kept;
      entry.hasFinal = true;
      if (found) *found = true;
      return entry.final;
    }
  }
  if (inProgress(item)) return keyed(entry, id, time_s);
  if (running_.size() >= nativeDepth_) {
    abandoning_ = true;
    abandoned_ = running_;
    tooDeep_ = {id, time_s};
    markInProgress(item, true);
    return LocalMotion{};
  }
  LocalMotion motion = runHandlers(id, time_s);
  if (found) *found = !abandoning_;
  return motion;
}

LocalMotion Motion::runHandlers(ItemId id, double time_s) {
  LocalMotion step = keyed(known(id, time_s), id, time_s);
  const Item *item = scene_.find(id);
  if (!item) return step;
  // A handler may add items to the scene; take the list as it stands now.
  const size_t base = handlerCalls_.size();
  for (const AttachedHandler &handler : item->handlers) {
    handlerCalls_.push_back({handler.table, handler.instance});
  }
  const size_t end = handlerCalls_.size();
  ++handlerRuns_;
  running_.push_back({id, time_s});
  markInProgress(item, true);
  for (size_t h = base; h < end; ++h) {
    const HandlerCall handler = handlerCalls_[h];
    if (!handler.table || !handler.table->evaluate) continue;
    TargetAccess target(scene_, services_, id, time_s, step);
    handler.table->evaluate(handler.instance, target.access());
    noticeNewItems();
  }
  handlerCalls_.resize(base);
  running_.pop_back();
  // An abandoned run stays in progress: it waits as a task.
  if (abandoning_) return step;
  markInProgress(scene_.find(id), false);
  // Looked up again: the handlers' questions may have added entries or, with
  // new items, forgotten them all.
  Known &entry = known(id, time_s);
  entry.final = step;
  entry.hasFinal = true;
  // An evaluation open around the call keeps what handlers are answered;
  // the call's own question is the host's.
  if (evaluations_ > 1 && !(hostAsks_ && id == hostAsked_.item &&
                            timeBitsOf(time_s) == timeBitsOf(hostAsked_.time_s))) {
    kept_->keep(indexOf(scene_.find(id)), timeBitsOf(time_s), step);
  }
  return step;
}

Transform Motion::worldOf(ItemId id, double time_s, bool *found) {
  if (found) *found = false;
  if (abandoning_) return Transform::identity();
  // The chain from the item up to its root, cut where an item repeats, or up to
  // the first item whose world transform is known: links_ from `base` on.
  const uint64_t walk = ++walks_;
  const size_t base = links_.size();
  Transform result;
  bool loop = false;
  for (const Item *item = scene_.find(id); item;) {
    Known &entry = known(item->id, time_s);
    if (entry.hasWorld) {
      result = entry.world;
      break;
    }
    if (entry.walk == walk) {
      loop = true;
      break;
    }
    entry.walk = walk;
    links_.push_back({item->id, item, &entry});
    ItemId parent = parentOf(*item);
    item = parent != 0 ? scene_.find(parent) : nullptr;
  }
  // In a parent loop every item's transform depends on where the walk began,
  // and a cut answer on who asked: neither is kept.
  bool keep = !loop;
  // Handlers run on the way may add items, after which the links' items and
  // entries are looked up again.
  const uint64_t cleared = cleared_;
  auto refresh = [&](size_t l) {
    Link &link = links_[l];
    if (cleared_ != cleared) link = {link.id, scene_.find(link.id), &known(link.id, time_s)};
  };
  for (size_t l = links_.size(); l-- > base;) {
    refresh(l);
    bool isFinal = false;
    Link link = links_[l];
    LocalMotion local = finalOf(*link.known, link.item, link.id, time_s, &isFinal);
    refresh(l);
    link = links_[l];
    result =
        result * Transform::local(local.position, local.rotation, local.scale, link.item->pivot);
    keep = keep && isFinal;
    if (keep) {
      link.known->world = result;
      link.known->hasWorld = true;
    }
  }
  links_.resize(base);
  if (found) *found = keep && !abandoning_;
  return result;
}

void Motion::paramOf(ItemId id, int32_t code, double time_s, double out[3]) {
  Vec3 value{0, 0, 0};
  switch (abandoning_ ? 0 : code) {
    case PARAM_POSITION:
      value = finalOf(id, time_s).position;
      break;
    case PARAM_ROTATION:
      value = finalOf(id, time_s).rotation;
      break;
    case PARAM_WORLD_POSITION: {
      ItemId parent = parentOf(scene_, id);
      Transform parentWorld = parent != 0 ? worldOf(parent, time_s) : Transform::identity();
      value = parentWorld.apply(finalOf(id, time_s).position);
      break;
    }
    case PARAM_RIGHT:
      value = worldOf(id, time_s).column(0);
      break;
    case PARAM_UP:
      value = worldOf(id, time_s).column(1);
      break;
    case PARAM_FORWARD:
      value = worldOf(id, time_s).column(2);
      break;
    default:
      break;
  }
  for (int i = 0; i < 3; ++i) out[i] = value[i];
}

// ---- public calls ----

LocalMotion Motion::finalMotion(ItemId id, double time_s) {
  if (answering_) return finalOf(id, time_s);
  hostAsks_ = true;
  hostAsked_ = {id, time_s};
  return answer([&] { return finalOf(id, time_s); });
}

Transform Motion::world(ItemId id, double time_s) {
  return answer([&] { return worldOf(id, time_s); });
}

void Motion::param(ItemId id, int32_t code, double time_s, double out[3]) {
  answer([&] {
    paramOf(id, code, time_s, out);
    return 0;
  });
}

}  // namespace hostsim
