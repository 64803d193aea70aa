/*
 * Builds a fixed scene of 120 frames at 30 per second: items are added first, and their ids then
 * serve to link bones and to set channels.
 */
#include "hostsim/scene/built_in_scene.h"

namespace hostsim {

namespace {

// Sets only times and values; the keys' shape and the behaviour outside them stay at their
// defaults.
Envelope linear(double t0, double v0, double t1, double v1) {
  Envelope envelope;
  Key a, b;
  a.time_s = t0;
  a.value = v0;
  b.time_s = t1;
  b.value = v1;
  envelope.keys = {a, b};
  return envelope;
}

}  // namespace

Scene builtInScene() {
  Scene scene;
  scene.framesPerSecond = 30.0;
  scene.firstFrame = 0;
  scene.lastFrame = 120;
  ItemId box = scene.add(ItemKind::Object, "Box");
  ItemId ball = scene.add(ItemKind::Object, "Ball");
  ItemId rig = scene.add(ItemKind::Object, "Rig");
  // Each bone needs the id of the one before it, so the chain is added from the root down.
  ItemId root = scene.add(ItemKind::Bone, "Root", 0, rig);
  ItemId arm = scene.add(ItemKind::Bone, "Arm", root, rig);
  scene.add(ItemKind::Bone, "Hand", arm, rig);
  ItemId camera = scene.add(ItemKind::Camera, "Camera");
  ItemId light = scene.add(ItemKind::Light, "Key Light");

  scene.find(box)->channels[CH_X] = linear(0.0, -2.0, 4.0, 2.0);
  // Half a turn in radians over 4 s, which at 30 frames per second ends on frame 120.
  scene.find(box)->channels[CH_H] = linear(0.0, 0.0, 4.0, 3.14159265358979);
  scene.find(ball)->channels[CH_Y] = linear(0.0, 0.0, 2.0, 3.0);
  scene.find(arm)->channels[CH_P] = linear(0.0, 0.0, 4.0, 1.0);
  scene.find(camera)->setConstant(CH_Z, -8.0);
  scene.find(light)->setConstant(CH_Y, 5.0);
  return scene;
}

}  // namespace hostsim
