// The stand-in host's motion: what an item's channels, its attached motion
// handlers and its parent chain make of it at any time, and the `param`
// answers a module reads from that.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "hostsim/host_services.h"
#include "hostsim/scene.h"
#include "hostsim/transform.h"

namespace hostsim {

// An item's motion relative to its parent; angles in radians.
struct LocalMotion {
  Vec3 position{0, 0, 0};
  Vec3 rotation{0, 0, 0};  // heading, pitch, bank
  Vec3 scale{1, 1, 1};
};

// The item's keyed channels at `time_s`, no handlers; an unknown item is at rest.
LocalMotion keyedMotion(const Scene &scene, ItemId item, double time_s);

class Motion {
 public:
  // Becomes `services`' param source until destroyed.
  Motion(Scene &scene, HostServices &services);
  ~Motion();
  Motion(const Motion &) = delete;
  Motion &operator=(const Motion &) = delete;

  // While one of these calls runs (with whatever the handlers it starts ask), an
  // item's keyed motion at a time is read once, and so is the world transform of
  // an item whose chain up to its root carries no handler: a module's evaluate
  // asks several questions of one source at one time, each needing the same
  // chain. Nothing is kept between calls, so edits to the scene between them
  // are seen; handlers run every time they are asked about, so their calls to
  // the host are all made (and logged).
  //
  // The item's final motion: its keys, then every attached handler in slot order,
  // each seeing what the one before it set.
  //
  // A cycle (A's handler reads B, whose handler reads A) is cut by item: while an
  // item's handlers run, any question about that item, at any time, is answered
  // from its keys. Cutting by item rather than by (item, time) keeps play rates
  // other than 1 from recursing through ever new times.
  LocalMotion finalMotion(ItemId item, double time_s);
  // The parent's world transform times the item's own; a parent loop is cut where
  // an item repeats.
  Transform world(ItemId item, double time_s);
  // The answer to `param` for codes PARAM_POSITION, _ROTATION (final local motion),
  // _WORLD_POSITION (the parent's world transform applied to the local position),
  // _RIGHT, _UP, _FORWARD (columns of the world transform's linear part, scaled,
  // not normalised); zeros for any other code.
  void param(ItemId item, int32_t code, double time_s, double out[3]);

  // Items whose handlers are running, outermost first.
  const std::vector<ItemId> &evaluating() const { return evaluating_; }

 private:
  // What one call has found out about an item at one time.
  struct Known {
    bool hasKeyed = false;
    bool hasWorld = false;
    LocalMotion keyed;
    Transform world;
  };
  struct TimeKey {
    ItemId item;
    uint64_t timeBits;  // the time's bit pattern: the same question, the same answer
    bool operator==(const TimeKey &other) const {
      return item == other.item && timeBits == other.timeBits;
    }
  };
  struct TimeKeyHash {
    size_t operator()(const TimeKey &key) const;
  };
  // Marks a public call; the outermost one forgets what was found when it returns.
  class Call {
   public:
    explicit Call(Motion &motion);
    ~Call();
    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;

   private:
    Motion &motion_;
  };

  bool isEvaluating(ItemId item) const;
  Known &known(ItemId item, double time_s);
  const LocalMotion &keyed(ItemId item, double time_s);

  Scene &scene_;
  HostServices &services_;
  std::vector<ItemId> evaluating_;
  int calls_ = 0;  // public calls running, nested through handlers
  size_t knownItemCount_ = 0;  // the scene's item count when `known_` was begun
  std::unordered_map<TimeKey, Known, TimeKeyHash> known_;
};

}  // namespace hostsim
