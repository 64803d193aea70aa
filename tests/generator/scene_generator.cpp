/*
 * Builds the text of a random scene from a shape; equal shapes give equal text, since the choices
 * come from one seeded number sequence. generateScene checks the shape, then a Generator appends
 * the header, the objects with their bones, the driven targets, the lights and the cameras to one
 * text. Driven targets carry events that refer to their sources by name, so both places must build
 * names with the same functions. The order of the random draws is part of the result: adding or
 * moving one can change the scene from there on.
 */
#include "tests/generator/scene_generator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "hostsim/files/stored_block.h"
#include "hostsim/scene/angle_units.h"

namespace generator {

namespace {

using hostsim::kPi;
using hostsim::kVestrowServerName;
using hostsim::STORED_BONE;
using hostsim::STORED_OBJECT;
using hostsim::StoredBlock;
using hostsim::StoredEvent;

constexpr int kMaxEvents = 10;
// Channels 0 to 2 are positions, 3 to 5 angles and 6 to 8 scales; a camera has only the first six.
constexpr int kObjectChannels = 9;
constexpr int kCameraChannels = 6;
constexpr int kScaleChannel = 6;

// splitmix64: the same numbers on every platform and library, unlike the
// standard distributions.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    // The state only advances by a constant; the mixing works on a copy and never feeds back into
    // it.
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // 0 to n - 1.
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  // lo to hi, both included.
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  // [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  // An entry that is listed twice is picked twice as often, which is how the arrays further down
  // set their weights.
  template <typename T, size_t N>
  T pick(const T (&choices)[N]) {
    return choices[below(static_cast<int>(N))];
  }

 private:
  uint64_t state_;
};

// The text being built, with the number formats the file uses.
class Text {
 public:
  void line(const std::string &s) {
    out_ += s;
    out_ += '\n';
  }
  void raw(const char *s) { out_ += s; }
  void raw(const std::string &s) { out_ += s; }
  // Shortest text that reads back as the same double.
  void number(double value) {
    char buffer[32];
    // to_chars writes no terminator, so the end is taken from result.ptr. The shortest form of a
    // double has 24 characters at most, so the buffer suffices.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
  }
  void integer(long long value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
  }
  // Eight digits with leading zeros: object index 10 is written as 1000000A.
  void hex(uint32_t id) {
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, "%08X", id);
    out_ += buffer;
  }
  // Moves the text out, so it is called once, when the scene is complete.
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// The top hex digit separates the kinds: 1 for objects, 2 for lights, 3 for cameras, 4 for bones.
// The index must stay below 0x10000000 to leave that digit alone, which checkShape ensures.
uint32_t objectId(int index) {
  return 0x10000000u | static_cast<uint32_t>(index);
}
uint32_t lightId(int index) {
  return 0x20000000u | static_cast<uint32_t>(index);
}
uint32_t cameraId(int index) {
  return 0x30000000u | static_cast<uint32_t>(index);
}
// The bone index takes bits 16 to 27 and the object index the low 16, so bone 2 of object 5 is
// 40020005. The limits of 4096 bones and 65536 objects in checkShape follow from this.
uint32_t boneId(int object, int bone) {
  return 0x40000000u | (static_cast<uint32_t>(bone) << 16) | static_cast<uint32_t>(object);
}

void check(bool ok, const char *what) {
  if (!ok) throw std::invalid_argument(std::string("scene shape: ") + what);
}

// Runs before any text is built; the Generator relies on these limits and does not test them
// again.
void checkShape(const SceneShape &s) {
  check(s.objects >= 0, "objects must be 0 or more");
  check(s.bonesPerObject >= 0 && s.bonesPerObject <= 4096, "bonesPerObject must be 0 to 4096");
  check(s.lights >= 0, "lights must be 0 or more");
  check(s.cameras >= 0, "cameras must be 0 or more");
  check(s.drivenTargets >= 0, "drivenTargets must be 0 or more");
  // The sum is formed in long long because two large int counts could overflow.
  check(s.bonesPerObject == 0 || static_cast<long long>(s.objects) + s.drivenTargets <= 65536,
        "objects and driven targets must be 65536 at most when there are bones");
  check(static_cast<long long>(s.objects) + s.drivenTargets <= 0x0fffffff, "too many objects");
  check(s.lights <= 0x0fffffff && s.cameras <= 0x0fffffff, "too many lights or cameras");
  check(s.keyedChannels >= 0 && s.keyedChannels <= kObjectChannels, "keyedChannels must be 0 to 9");
  // keyedEnvelope divides by the number of keys less one, so a single key would divide by zero.
  check(s.keysPerChannel >= 2, "keysPerChannel must be 2 or more");
  // event draws an end frame until it differs from the start, which with a single frame would
  // never happen.
  check(s.lastFrame > s.firstFrame, "lastFrame must be above firstFrame");
  check(std::isfinite(s.framesPerSecond) && s.framesPerSecond > 0,
        "framesPerSecond must be above 0");
  check(s.minEvents >= 1 && s.maxEvents <= kMaxEvents && s.minEvents <= s.maxEvents,
        "events must be 1 to 10, minEvents not above maxEvents");
  // event draws an object index even when the source turns out to be a driven target, and below(0)
  // would divide by zero.
  check(s.drivenTargets == 0 || s.objects > 0, "driven targets need objects as sources");
}

class Generator {
 public:
  explicit Generator(const SceneShape &shape) : s_(shape), random_(shape.seed) {}

  std::string run() {
    header();
    for (int o = 0; o < s_.objects; ++o) {
      object(o);
      for (int b = 0; b < s_.bonesPerObject; ++b) bone(o, b);
    }
    for (int t = 0; t < s_.drivenTargets; ++t) driven(t);
    for (int l = 0; l < s_.lights; ++l) light(l);
    for (int c = 0; c < s_.cameras; ++c) camera(c);
    return text_.take();
  }

 private:
  void header() {
    text_.raw("LWSC\n5\n\nRenderRangeType 0\n");
    keyword("FirstFrame", s_.firstFrame);
    keyword("LastFrame", s_.lastFrame);
    text_.raw("FrameStep 1\n");
    keyword("PreviewFirstFrame", s_.firstFrame);
    keyword("PreviewLastFrame", s_.lastFrame);
    text_.raw("PreviewFrameStep 1\n");
    keyword("CurrentFrame", s_.firstFrame);
    text_.raw("FramesPerSecond ");
    text_.number(s_.framesPerSecond);
    text_.raw("\n\n");
  }

  void keyword(const char *key, long long value) {
    text_.raw(key);
    text_.raw(" ");
    text_.integer(value);
    text_.raw("\n");
  }

  void object(int o) {
    text_.raw("AddNullObject ");
    text_.hex(objectId(o));
    text_.raw(" ");
    // Names count from 1 and ids from 0, so object 0 is called "Object 1".
    text_.line(generatedObjectName(o + 1));
    text_.raw("ShowObject 6 3\nObjectMotion\n");
    motion(kObjectChannels, s_.keyedChannels);
    // About one object in four hangs from an earlier one.
    if (o > 0 && random_.below(4) == 0) parentLine(objectId(random_.below(o)));
    text_.raw("\n");
  }

  void bone(int o, int b) {
    text_.raw("AddBone ");
    text_.hex(boneId(o, b));
    text_.raw("\nBoneName ");
    text_.line(generatedBoneName(o + 1, b + 1));
    text_.raw("ShowBone 1 -1 0.376471 0.878431 0.941176\n");
    text_.raw(b == 0 ? "BoneRestPosition 0 0 0\n" : "BoneRestPosition 0 0 1\n");
    text_.raw("BoneRestDirection 0 0 0\nBoneRestLength 1\nBoneActive 1\nBoneMotion\n");
    motion(kObjectChannels, s_.keyedChannels);
    // The bones of one object form a chain: each hangs from the one before it, and the first has
    // no parent line.
    if (b > 0) parentLine(boneId(o, b - 1));
    text_.raw("\n");
  }

  void driven(int t) {
    text_.raw("AddNullObject ");
    // Driven targets are objects too and take the ids after the plain ones: with 10 objects,
    // target 0 gets index 10.
    text_.hex(objectId(s_.objects + t));
    text_.raw(" ");
    text_.line(generatedDrivenName(t + 1));
    text_.raw("ShowObject 6 3\nObjectMotion\n");
    // With no keyed channel the target has constant values of its own, so its handler block is
    // what can move it.
    motion(kObjectChannels, 0);
    handlerBlock(t);
    text_.raw("\n");
  }

  void light(int l) {
    text_.raw("AddLight ");
    text_.hex(lightId(l));
    text_.raw("\nLightName Light ");
    text_.integer(l + 1);
    text_.raw("\nShowLight 0 7\nLightMotion\n");
    motion(kObjectChannels, s_.keyedChannels);
    text_.raw("LightColor 255 255 255\nLightIntensity 1\nLightType 1\n\n");
  }

  void camera(int c) {
    text_.raw("AddCamera ");
    text_.hex(cameraId(c));
    text_.raw("\nCameraName Camera ");
    text_.integer(c + 1);
    text_.raw("\nShowCamera 1 7\nCameraMotion\n");
    // A shape with 9 keyed channels keys all 6 of a camera's, as it has no scales.
    motion(kCameraChannels, std::min(s_.keyedChannels, kCameraChannels));
    text_.raw("ZoomFactor 3.2\n\n");
  }

  void parentLine(uint32_t parent) {
    text_.raw("ParentItem ");
    text_.hex(parent);
    text_.raw("\n");
  }

  // The first `keyed` channels get keysPerChannel keys; the rest one key each.
  void motion(int channels, int keyed) {
    text_.raw("NumChannels ");
    text_.integer(channels);
    text_.raw("\n");
    for (int c = 0; c < channels; ++c) {
      text_.raw("Channel ");
      text_.integer(c);
      text_.raw("\n{ Envelope\n");
      if (c < keyed) {
        keyedEnvelope(c);
      } else {
        text_.raw("  1\n  Key ");
        // The single key holds the channel at its neutral value, 1 for a scale and 0 for a
        // position or angle.
        text_.raw(c >= kScaleChannel ? "1" : "0");
        text_.raw(" 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n");
      }
    }
  }

  // Keys on whole frames while the frames suffice, spread between them beyond.
  void keyedEnvelope(int channel) {
    int n = s_.keysPerChannel;
    long long span = static_cast<long long>(s_.lastFrame) - s_.firstFrame;
    text_.raw("  ");
    text_.integer(n);
    text_.raw("\n");
    for (int k = 0; k < n; ++k) {
      double frame;
      if (n - 1 <= span) {
        // Integer division rounds to whole frames: a span of 10 with 4 keys gives offsets 0, 3, 6
        // and 10. Since n - 1 is not above the span, no two keys share a frame.
        frame = static_cast<double>(s_.firstFrame + span * k / (n - 1));
      } else {
        // More keys than whole frames, so the division is done in floating point: a span of 2 with
        // 5 keys gives offsets 0, 0.5, 1, 1.5 and 2.
        frame = s_.firstFrame + static_cast<double>(span) * k / (n - 1);
      }
      double value;
      // Positions lie between -5 and 5 and scales between 0.5 and 1.5, both rounded to three
      // decimals; angles are in radians, from -pi to pi, and not rounded.
      if (channel < 3) {
        value = std::round((random_.unit() * 10 - 5) * 1000) / 1000;
      } else if (channel < kScaleChannel) {
        value = (random_.unit() * 2 - 1) * kPi;
      } else {
        value = std::round((0.5 + random_.unit()) * 1000) / 1000;
      }
      bool linear = random_.below(2) == 0;
      text_.raw("  Key ");
      text_.number(value);
      text_.raw(" ");
      // Keys are timed in seconds: frame 15 at 30 frames per second is written as 0.5.
      text_.number(frame / s_.framesPerSecond);
      text_.raw(linear ? " 3" : " 0");
      text_.raw(" 0 0 0 0 0 0\n");
    }
    // Mostly held after the last key; some repeat or oscillate.
    static const char *const post[] = {"1", "1", "2", "3"};
    text_.raw("  Behaviors 1 ");
    text_.raw(random_.pick(post));
    text_.raw("\n}\n");
  }

  // An event as drawn. handlerBlock sorts these and then copies them into the StoredEvent records
  // from which the lines are made.
  struct Event {
    int itemType;
    std::string source;
    int put, start, end;
    double rate;
    int assign[6];
    double amplitude[6];
  };

  // The Vestrow block, in the module's own line formats (as its save writes
  // them), events in ascending put frame as the panel keeps them.
  void handlerBlock(int target) {
    int count = random_.between(s_.minEvents, s_.maxEvents);
    std::vector<Event> events;
    for (int e = 0; e < count; ++e) events.push_back(event(target));
    // A stable sort keeps events with equal put frames in the order they were drawn, so the text
    // does not depend on the library's sorting method.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event &a, const Event &b) { return a.put < b.put; });
    StoredBlock block;
    for (const Event &e : events) {
      StoredEvent stored;
      stored.itemType = e.itemType;
      stored.sourceName = e.source;
      stored.putFrame = e.put;
      stored.startFrame = e.start;
      stored.endFrame = e.end;
      stored.playRate = e.rate;
      std::copy(std::begin(e.assign), std::end(e.assign), stored.assign.begin());
      std::copy(std::begin(e.amplitude), std::end(e.amplitude), stored.amplitude.begin());
      block.events.push_back(std::move(stored));
    }
    text_.raw("Plugin " CLASS_ITEM_MOTION_HANDLER " 1 ");
    text_.line(kVestrowServerName);
    for (const std::string &line : hostsim::storedBlockLines(block)) text_.line(line);
    text_.raw("EndPlugin\n");
  }

  // The driven target (from 0) an event of `target` reads, or -1 for an object or bone.
  int drivenSource(int target) {
    using Sources = SceneShape::DrivenSources;
    switch (s_.drivenSources) {
      case Sources::None:
        return -1;
      case Sources::Previous:
        // Target 0 gives -1 and so reads an object or bone; each later target reads the one before
        // it, which makes a chain.
        return target - 1;
      case Sources::Earlier:
        // Only lower targets can be chosen, so no cycle arises. For target 0 the first test fails,
        // which also keeps below(0) from being called.
        return target > 0 && random_.below(2) == 0 ? random_.below(target) : -1;
      case Sources::Any:
        // The choice may fall on the target itself or on a later one, so cycles are possible here.
        return random_.below(2) == 0 ? random_.below(s_.drivenTargets) : -1;
    }
    return -1;
  }

  Event event(int target) {
    Event e{};
    int driven = drivenSource(target);
    int object = random_.below(s_.objects);
    if (driven >= 0) {
      e.itemType = STORED_OBJECT;
      e.source = generatedDrivenName(driven + 1);
    } else if (s_.bonesPerObject > 0 && random_.below(2) == 0) {
      e.itemType = STORED_BONE;
      e.source = generatedBoneName(object + 1, random_.below(s_.bonesPerObject) + 1);
    } else {
      e.itemType = STORED_OBJECT;
      e.source = generatedObjectName(object + 1);
    }
    e.put = random_.between(s_.firstFrame, s_.lastFrame);
    e.start = random_.between(s_.firstFrame, s_.lastFrame);
    do {
      e.end = random_.between(s_.firstFrame, s_.lastFrame);
    } while (e.end == e.start);
    // Rates are binary fractions, so "%lf" writes them exactly.
    static const double forward[] = {1.0, 1.0, 0.5, 2.0, 1.5, 0.25};
    static const double backward[] = {-1.0, -0.5, -2.0};
    // The sign of the rate follows the direction of the source frames: start 40 and end 10 take a
    // negative rate.
    e.rate = e.start < e.end ? random_.pick(forward) : random_.pick(backward);

    bool positionWorld = random_.below(2) == 0;
    bool rotationWorld = random_.below(2) == 0;
    // In about one event in four the rotation channels take position channels as their sources.
    bool rotationFromPosition = random_.below(4) == 0;
    static const double amplitudes[] = {1.0, 1.0, 1.0, 0.5, 2.0, -1.0, 0.25, 30.0};
    for (int c = 0; c < 6; ++c) {
      bool rotation = c >= 3;
      int assign = 0;
      // About one channel in five stays 0, with no source and no World bit.
      if (random_.below(5) != 0) {
        // Sources 1 to 3 are position channels and 4 to 6 rotation channels; 8 is the World bit. A
        // rotation draw of 1 gives 4 + 1 = 5, or 13 with World. The World choice is made once per
        // group, so the assigned channels of a group agree.
        assign = rotation && !rotationFromPosition ? 4 + random_.below(3) : 1 + random_.below(3);
        if (rotation ? rotationWorld : positionWorld) assign |= 8;
      }
      e.assign[c] = assign;
      e.amplitude[c] = random_.pick(amplitudes);
    }
    return e;
  }

  // A reference, so the shape must outlive the generator; generateScene uses the generator up
  // within one call.
  const SceneShape &s_;
  Random random_;
  Text text_;
};

}  // namespace

std::string generatedObjectName(int object) {
  return "Object " + std::to_string(object);
}

std::string generatedBoneName(int object, int bone) {
  return "Object " + std::to_string(object) + " Bone " + std::to_string(bone);
}

std::string generatedDrivenName(int target) {
  return "Driven " + std::to_string(target);
}

std::string generateScene(const SceneShape &shape) {
  checkShape(shape);
  return Generator(shape).run();
}

SceneShape shapeOfSize(SceneShape shape, size_t bytes) {
  // The size grows with the keys, nearly in proportion but not smoothly (key
  // times on round frames print shorter): double the keys until the text
  // reaches `bytes`, halve the interval down to the first count that does, and
  // keep whichever of it and the one below comes closer.
  auto sizeWith = [&](long long keys) {
    // Each trial overwrites the count in the local shape, so the last one tried is not always the
    // one wanted and the later returns set it again.
    shape.keysPerChannel = static_cast<int>(keys);
    return generateScene(shape).size();
  };
  // Sizes are unsigned, so the smaller is subtracted from the larger to avoid wrapping round.
  auto distance = [&](size_t size) { return size > bytes ? size - bytes : bytes - size; };
  constexpr long long kMaxKeys = 1 << 24;
  long long low = 2;
  size_t lowSize = sizeWith(low);
  // Two keys are the fewest checkShape accepts, and the trial has just left that count in the
  // shape.
  if (lowSize >= bytes) return shape;
  long long high = 4;
  size_t highSize = sizeWith(high);
  // Doubling also stops when the text no longer grows, as with no keyed channels, or when the
  // count reaches kMaxKeys.
  while (highSize < bytes && highSize > lowSize && high < kMaxKeys) {
    low = high;
    lowSize = highSize;
    high *= 2;
    highSize = sizeWith(high);
  }
  if (highSize < bytes) {  // nothing is keyed, or the size is out of reach
    // If the last doubling still made the text longer, the higher count comes nearest; otherwise
    // the lower one does as well with fewer keys.
    shape.keysPerChannel = static_cast<int>(highSize > lowSize ? high : low);
    return shape;
  }
  // Throughout, low gives a text shorter than `bytes` and high one that is at least as long. From
  // 4 and 8 the first trial is 6; the loop ends when the two counts are neighbours.
  while (high - low > 1) {
    long long middle = low + (high - low) / 2;
    size_t middleSize = sizeWith(middle);
    if (middleSize >= bytes) {
      high = middle;
      highSize = middleSize;
    } else {
      low = middle;
      lowSize = middleSize;
    }
  }
  // On equal distances the higher count wins, so the text is then not shorter than asked.
  shape.keysPerChannel = static_cast<int>(distance(lowSize) < distance(highSize) ? low : high);
  return shape;
}

}  // namespace generator
