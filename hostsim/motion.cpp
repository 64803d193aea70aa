#include "hostsim/motion.h"

#include <algorithm>
#include <cstring>

#include "hostsim/motion_access.h"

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

Motion::Motion(Scene &scene, HostServices &services) : scene_(scene), services_(services) {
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

size_t Motion::TimeKeyHash::operator()(const TimeKey &key) const {
  uint64_t h = (key.timeBits ^ (static_cast<uint64_t>(key.item) << 32 | key.item)) *
               0x9e3779b97f4a7c15ull;
  return static_cast<size_t>(h ^ (h >> 29));
}

Motion::Call::Call(Motion &motion) : motion_(motion) {
  ++motion_.calls_;
}

Motion::Call::~Call() {
  if (--motion_.calls_ == 0) motion_.known_.clear();
}

bool Motion::isEvaluating(ItemId item) const {
  return std::find(evaluating_.begin(), evaluating_.end(), item) != evaluating_.end();
}

Motion::Known &Motion::known(ItemId item, double time_s) {
  // A handler may add items to the scene, and a parent named before it existed
  // would then be found: begin again.
  if (knownItemCount_ != scene_.items().size()) {
    known_.clear();
    knownItemCount_ = scene_.items().size();
  }
  uint64_t bits;
  std::memcpy(&bits, &time_s, sizeof bits);
  return known_[TimeKey{item, bits}];
}

const LocalMotion &Motion::keyed(ItemId item, double time_s) {
  Known &entry = known(item, time_s);
  if (!entry.hasKeyed) {
    entry.keyed = keyedMotion(scene_, item, time_s);
    entry.hasKeyed = true;
  }
  return entry.keyed;
}

LocalMotion Motion::finalMotion(ItemId id, double time_s) {
  Call call(*this);
  LocalMotion step = keyed(id, time_s);
  const Item *item = scene_.find(id);
  if (!item || item->handlers.empty() || isEvaluating(id)) return step;

  // A handler may add items to the scene; take the list as it stands now.
  std::vector<AttachedHandler> handlers = item->handlers;
  evaluating_.push_back(id);
  for (const AttachedHandler &handler : handlers) {
    if (!handler.table || !handler.table->evaluate) continue;
    TargetAccess target(scene_, services_, id, time_s, step);
    handler.table->evaluate(handler.instance, target.access());
  }
  evaluating_.pop_back();
  return step;
}

Transform Motion::world(ItemId id, double time_s) {
  Call call(*this);
  // The chain from the item up to its root, cut where an item repeats, or up to
  // the first item whose world transform this call already knows.
  std::vector<ItemId> chain;
  bool loop = false;
  Transform result;
  bool pure = true;  // no handler from the root down to here
  for (ItemId at = id; at != 0 && scene_.find(at); at = parentOf(scene_, at)) {
    if (std::find(chain.begin(), chain.end(), at) != chain.end()) {
      loop = true;
      break;
    }
    Known &entry = known(at, time_s);
    if (entry.hasWorld) {
      result = entry.world;
      break;
    }
    chain.push_back(at);
  }
  for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
    LocalMotion local = finalMotion(*at, time_s);
    const Item *item = scene_.find(*at);
    result = result * Transform::local(local.position, local.rotation, local.scale, item->pivot);
    // In a parent loop every item's transform depends on where the walk began;
    // an item with handlers answers what they make of it each time.
    pure = pure && item->handlers.empty();
    if (pure && !loop) {
      Known &entry = known(*at, time_s);
      entry.world = result;
      entry.hasWorld = true;
    }
  }
  return result;
}

void Motion::param(ItemId id, int32_t code, double time_s, double out[3]) {
  Call call(*this);
  Vec3 value{0, 0, 0};
  switch (code) {
    case PARAM_POSITION:
      value = finalMotion(id, time_s).position;
      break;
    case PARAM_ROTATION:
      value = finalMotion(id, time_s).rotation;
      break;
    case PARAM_WORLD_POSITION: {
      ItemId parent = parentOf(scene_, id);
      Transform parentWorld = parent != 0 ? world(parent, time_s) : Transform::identity();
      value = parentWorld.apply(finalMotion(id, time_s).position);
      break;
    }
    case PARAM_RIGHT:
      value = world(id, time_s).column(0);
      break;
    case PARAM_UP:
      value = world(id, time_s).column(1);
      break;
    case PARAM_FORWARD:
      value = world(id, time_s).column(2);
      break;
    default:
      break;
  }
  for (int i = 0; i < 3; ++i) out[i] = value[i];
}

}  // namespace hostsim
