/*
 * Answers a handler's parameter calls by routing two static entry points to the access on top of a
 * file-wide stack. Constructing an access pushes it and destroying it pops it, so accesses must
 * end in the reverse order of their construction. Writes go straight into the caller's LocalMotion
 * and so outlast the access.
 */
#include "hostsim/evaluation/target_access.h"

#include <cmath>

#include "hostsim/diagnostics.h"

namespace hostsim {

namespace {

TargetAccess *innermost = nullptr;

}  // namespace

TargetAccess::TargetAccess(const Scene &scene, HostServices &services, ItemId item, double time_s,
                           LocalMotion &step)
    : scene_(scene), services_(services), step_(step), outer_(innermost) {
  access_.item = item;
  // Rounded, not truncated: 0.29 s at 100 frames per second multiplies to just under 29 and must
  // still give frame 29.
  access_.frame = static_cast<int32_t>(std::lround(time_s * scene.framesPerSecond));
  access_.time = time_s;
  access_.getParam = getParamEntry;
  access_.setParam = setParamEntry;
  innermost = this;
}

TargetAccess::~TargetAccess() {
  // Restores the outer access instead of null, so a handler interrupted by a nested evaluation can
  // go on calling.
  innermost = outer_;
}

// The access is lent for one call of evaluate: a call after it returned reaches
// no target, reads zeros and writes nothing.
void HOST_CALL TargetAccess::getParamEntry(int32_t code, double time, double out[3]) {
  if (innermost) return innermost->getParam(code, time, out);
  out[0] = out[1] = out[2] = 0.0;
  reportViolation({"getParam outside the evaluate it was handed to", "MotionAccess"});
}

void HOST_CALL TargetAccess::setParamEntry(int32_t code, const double value[3]) {
  if (innermost) return innermost->setParam(code, value);
  reportViolation({"setParam outside the evaluate it was handed to", "MotionAccess"});
}

void TargetAccess::getParam(int32_t code, double time_s, double out[3]) {
  // The comparison is exact: a time differing in its last bit gets the plain keys, without this
  // step's changes.
  LocalMotion values = time_s == access_.time ? step_ : keyedMotion(scene_, access_.item, time_s);
  Vec3 answer{0, 0, 0};
  if (code == PARAM_POSITION) answer = values.position;
  if (code == PARAM_ROTATION) answer = values.rotation;
  for (int i = 0; i < 3; ++i) out[i] = answer[i];
  if (services_.logCalls) services_.record({"getParam", access_.item, code, time_s, {}, answer});
}

void TargetAccess::setParam(int32_t code, const double value[3]) {
  Vec3 written{value[0], value[1], value[2]};
  // Recorded before the code is looked at, so ignored codes show up in the log too.
  if (services_.logCalls) {
    services_.record({"setParam", access_.item, code, access_.time, {}, written});
  }
  if (code == PARAM_POSITION) step_.position = written;
  if (code == PARAM_ROTATION) step_.rotation = written;
}

}  // namespace hostsim
