// The MotionAccess a motion handler's evaluate receives: one target at one time.
#pragma once

#include "host/host.h"
#include "hostsim/evaluation/motion.h"
#include "hostsim/link/host_services.h"

namespace hostsim {

// getParam answers the target's values of this step: its keys, changed by the
// handlers before this one and by this handler's own setParam. Asked about
// another time it answers the target's keys at that time. setParam replaces
// the step's position or rotation. Codes other than PARAM_POSITION and
// PARAM_ROTATION read zeros and write nothing. Every call is logged as
// "getParam" or "setParam" with the values passed.
//
// MotionAccess carries no context pointer, so its entry points serve the
// innermost live TargetAccess; accesses nest when a handler's param call makes
// the host evaluate another item's handlers.
class TargetAccess {
 public:
  TargetAccess(const Scene &scene, HostServices &services, ItemId item, double time_s,
               LocalMotion &step);
  ~TargetAccess();
  TargetAccess(const TargetAccess &) = delete;
  TargetAccess &operator=(const TargetAccess &) = delete;

  const MotionAccess *access() const { return &access_; }

 private:
  static void HOST_CALL getParamEntry(int32_t code, double time, double out[3]);
  static void HOST_CALL setParamEntry(int32_t code, const double value[3]);
  void getParam(int32_t code, double time_s, double out[3]);
  void setParam(int32_t code, const double value[3]);

  const Scene &scene_;
  HostServices &services_;
  LocalMotion &step_;
  MotionAccess access_{};
  TargetAccess *outer_;
};

}  // namespace hostsim
