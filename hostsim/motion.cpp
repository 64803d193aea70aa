#include "hostsim/motion.h"

#include <algorithm>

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

ItemId parentOf(const Scene &scene, ItemId id) {
  const Item *item = scene.find(id);
  if (!item) return 0;
  if (item->parent != 0) return item->parent;
  return item->kind == ItemKind::Bone ? item->boneObject : 0;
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

bool Motion::isEvaluating(ItemId item) const {
  return std::find(evaluating_.begin(), evaluating_.end(), item) != evaluating_.end();
}

LocalMotion Motion::finalMotion(ItemId id, double time_s) {
  LocalMotion step = keyedMotion(scene_, id, time_s);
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
  // The chain from the item up to its root, cut where an item repeats.
  std::vector<ItemId> chain;
  for (ItemId at = id; at != 0 && scene_.find(at); at = parentOf(scene_, at)) {
    if (std::find(chain.begin(), chain.end(), at) != chain.end()) break;
    chain.push_back(at);
  }
  Transform result;
  for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
    LocalMotion local = finalMotion(*at, time_s);
    const Item *item = scene_.find(*at);
    result = result * Transform::local(local.position, local.rotation, local.scale, item->pivot);
  }
  return result;
}

void Motion::param(ItemId id, int32_t code, double time_s, double out[3]) {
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
