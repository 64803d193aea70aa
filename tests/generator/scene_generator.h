// Generated scene files: the text of a version 5 scene of any size, for
// benchmarks and stress runs. Objects with chains of bones, lights, cameras,
// keyed channels, and driven targets each carrying a Vestrow block whose
// events name items of the scene. The same shape and seed give the same text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace generator {

// What to generate. Items stand in the file in this order, each kind numbered
// from 1 in its names and from 0 in its ids:
//   objects        null objects "Object <n>"; about one in four is parented to
//                  an earlier object
//   bones          `bonesPerObject` bones in each object's section, "Object <n>
//                  Bone <m>", a chain: bone 1 hangs from its object, every later
//                  one from the bone before it
//   driven targets null objects "Driven <n>", unparented, unkeyed (one key per
//                  channel), each with one motion handler block in slot 1
//                  after its motion, under hostsim::kVestrowServerName
//   lights         "Light <n>"
//   cameras        "Camera <n>"
struct SceneShape {
  uint64_t seed = 1;
  int objects = 10;        // 0 to 65,536 with the driven targets, when there are bones
  int bonesPerObject = 0;  // 0 to 4,096
  int lights = 1;
  int cameras = 1;
  // Channels given several keys, counted from X: 0 to 9 (6 for cameras, which
  // have no scale channels). The others hold one key each: 0, or 1 for scale.
  int keyedChannels = 6;
  int keysPerChannel = 3;  // 2 or more; linear and TCB keys, spread over the frames
  int firstFrame = 0;
  int lastFrame = 60;  // above firstFrame
  double framesPerSecond = 30.0;
  // Driven targets and the events of each, drawn between minEvents and
  // maxEvents (1 to 10). Event sources are objects and bones of the scene (only
  // objects when there are no bones); an event's position channels are read in
  // world or local terms, and some rotation channels are driven from a source
  // position channel.
  int drivenTargets = 0;
  int minEvents = 1;
  int maxEvents = 10;
  // Whether events read driven targets too, which then drive each other.
  enum class DrivenSources {
    None,      // objects and bones only
    Earlier,   // half the events read an earlier target: chains, trees, shared sources
    Previous,  // every event reads the target before (the first target's, an
               // object or bone): one chain through every target
    Any,       // half the events read any target, itself and later ones too: cycles
  };
  DrivenSources drivenSources = DrivenSources::None;
};

// The scene's text, LF line ends. Throws std::invalid_argument naming the
// first field out of range.
std::string generateScene(const SceneShape &shape);

// `shape` with keysPerChannel chosen so that its text comes to about `bytes`
// (within a few per cent once keys dominate); at least 2 keys per channel.
SceneShape shapeOfSize(SceneShape shape, size_t bytes);

// Item names as generateScene writes them; indices from 1.
std::string generatedObjectName(int object);
std::string generatedBoneName(int object, int bone);
std::string generatedDrivenName(int target);

}  // namespace generator
