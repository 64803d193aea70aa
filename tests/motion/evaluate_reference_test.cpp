// evaluate of the loaded module against a plain evaluation written out step by
// step below, on seeded random event lists: frames from small to extreme, play
// rates negative, zero, tiny, huge and not a number, every assignment word
// (World bits, the unused channel 7, stray high bits), amplitudes, frames per
// second and times (exactly at start and end times and one step either side).
// Between calls the records, the list, the flags and the frames per second are
// edited, copied, replaced and re-activated, so nothing the module may keep
// from one call to the next can show. Every host call, every written value and
// the whole record afterwards must be the same to the bit.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/loaded_module.h"
#include "tests/support/record/same_instance.h"

namespace {

constexpr int kCases = 1500;
constexpr int kCallsPerCase = 16;
constexpr uint64_t kSeed = 0x5eed'0f'e7a1'0a7eULL;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

uint64_t bitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// splitmix64, here also the hash of the host's answers: the same numbers on
// every platform and standard library.
constexpr uint64_t kGamma = 0x9e3779b97f4a7c15ULL;
uint64_t mix(uint64_t x) {
  x += kGamma;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() { return mix(state_ += kGamma); }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  bool oneIn(int n) { return below(n) == 0; }
  double within(double low, double high) {
    return low + (high - low) * static_cast<double>(next() >> 11) * 0x1p-53;
  }
  template <class T, size_t N>
  T pick(const T (&choices)[N]) {
    return choices[below(static_cast<int>(N))];
  }

 private:
  uint64_t state_;
};

// ---- The host: every answer is a pure function of the question, every call logged.

struct Call {
  char op;  // f first, n next, N name, p param, g getParam, s setParam
  uint32_t item;
  int32_t code;
  uint64_t time;
  uint64_t value[3];
  bool operator==(const Call &o) const {
    return op == o.op && item == o.item && code == o.code && time == o.time &&
           std::memcmp(value, o.value, sizeof value) == 0;
  }
};

std::ostream &operator<<(std::ostream &out, const Call &c) {
  char text[160];
  std::snprintf(
      text, sizeof text, "%c item %08x code %d time %016llx values %016llx %016llx %016llx", c.op,
      c.item, c.code, static_cast<unsigned long long>(c.time),
      static_cast<unsigned long long>(c.value[0]), static_cast<unsigned long long>(c.value[1]),
      static_cast<unsigned long long>(c.value[2]));
  return out << text;
}

struct FakeItem {
  ItemId id;
  int32_t kind;
  ItemId parent;     // the object of a bone
  const char *name;  // null: the host gives no name
};

struct FakeHost {
  std::vector<FakeItem> items;
  uint64_t answerSeed = 0;
  std::vector<Call> *log = nullptr;
  ItemInfo itemInfo{};
  SceneInfo scenes[2]{};
  int servedScene = 0;
  Messages messages{};
};
FakeHost fake;

void logCall(char op, ItemId item, int32_t code, double time, const double *value = nullptr) {
  Call call{op, item, code, bitsOf(time), {0, 0, 0}};
  if (value) {
    for (int i = 0; i < 3; ++i) call.value[i] = bitsOf(value[i]);
  }
  fake.log->push_back(call);
}

bool sameParent(const FakeItem &item, int32_t kind, ItemId parent) {
  return item.kind == kind && (kind != HOST_BONE || item.parent == parent);
}

ItemId HOST_CALL fakeFirst(int32_t kind, ItemId parent) {
  logCall('f', parent, kind, 0);
  for (const FakeItem &item : fake.items) {
    if (sameParent(item, kind, parent)) return item.id;
  }
  return 0;
}

ItemId HOST_CALL fakeNext(ItemId id) {
  logCall('n', id, 0, 0);
  for (size_t i = 0; i < fake.items.size(); ++i) {
    if (fake.items[i].id != id) continue;
    for (size_t j = i + 1; j < fake.items.size(); ++j) {
      if (sameParent(fake.items[j], fake.items[i].kind, fake.items[i].parent)) {
        return fake.items[j].id;
      }
    }
  }
  return 0;
}

const char *HOST_CALL fakeName(ItemId id) {
  logCall('N', id, 0, 0);
  for (const FakeItem &item : fake.items) {
    if (item.id == id) return item.name;
  }
  return nullptr;
}

// Mostly plain values, now and then a signed zero, a huge, tiny or endless
// value or no number at all.
double answerComponent(uint64_t h) {
  static const double special[] = {0.0, -0.0, 1e300, -1e300, 1e-310, kInf, -kInf, kNaN, 1.0, -1.0};
  if ((h & 15) == 0) return special[(h >> 4) % 10];
  return -10.0 + 20.0 * static_cast<double>(h >> 11) * 0x1p-53;
}

void answer(char who, ItemId item, int32_t code, double time, double out[3]) {
  uint64_t h = mix(fake.answerSeed ^ mix(item * 31ULL + static_cast<uint64_t>(code) * 7 + who) ^
                   bitsOf(time));
  for (int i = 0; i < 3; ++i) out[i] = answerComponent(h = mix(h));
  // Forward axes near +-Y, around where heading and bank merge (cy of 2^-19).
  if (code == PARAM_FORWARD && (h >> 8) % 6 == 0) {
    static const double nearAxis[] = {0.0, -0.0, 0x1p-19, -0x1p-19, 0x1p-20, 0x1.0000000000001p-19};
    out[0] = nearAxis[(h >> 16) % 6];
    out[1] = (h >> 24) & 1 ? 1.0 : -1.0;
    out[2] = nearAxis[(h >> 32) % 6];
  }
}

void HOST_CALL fakeParam(ItemId item, int32_t code, double time, double out[3]) {
  answer('p', item, code, time, out);
  logCall('p', item, code, time, out);
}

void HOST_CALL fakeGetParam(int32_t code, double time, double out[3]) {
  answer('g', 0, code, time, out);
  logCall('g', 0, code, time, out);
}

void HOST_CALL fakeSetParam(int32_t code, const double value[3]) {
  logCall('s', 0, code, 0, value);
}

int32_t HOST_CALL requestNoFile(const char *, char *, char *, char *, int32_t) {
  return 0;
}

void *HOST_CALL serveGlobal(const char *name, int32_t) {
  if (std::strcmp(name, GLOBAL_ITEM_INFO) == 0) return &fake.itemInfo;
  if (std::strcmp(name, GLOBAL_SCENE_INFO) == 0) return &fake.scenes[fake.servedScene];
  if (std::strcmp(name, GLOBAL_MESSAGES) == 0) return &fake.messages;
  if (std::strcmp(name, GLOBAL_FILE_REQUEST) == 0) return reinterpret_cast<void *>(&requestNoFile);
  return nullptr;
}

// ---- The plain form: the evaluation step by step, nothing kept, nothing shared.

constexpr double kModuleRadiansPerDegree = 0.017453292519888277;
constexpr double kModuleFullTurn = 6.28318530715978;

void plainLookUp(MotionEvent &event, const ItemInfo &info) {
  event.resolved = 1;
  auto match = [&](ItemId item) {
    const char *name = info.name(item);
    if (std::strcmp(name ? name : "", event.itemName) == 0) event.itemId = item;
  };
  auto walk = [&](int32_t kind) {
    for (ItemId item = info.first(kind, 0); item; item = info.next(item)) match(item);
  };
  if (event.itemType == ITEM_TYPE_OBJECT) walk(HOST_OBJECT);
  if (event.itemType == ITEM_TYPE_CAMERA) walk(HOST_CAMERA);
  if (event.itemType == ITEM_TYPE_LIGHT) walk(HOST_LIGHT);
  if (event.itemType == ITEM_TYPE_BONE) {
    for (ItemId object = info.first(HOST_OBJECT, 0); object; object = info.next(object)) {
      for (ItemId bone = info.first(HOST_BONE, object); bone; bone = info.next(bone)) match(bone);
    }
  }
}

double plainStart_s(const MotionEvent &e, double fps) {
  return e.putFrame / fps;
}
double plainEnd_s(const MotionEvent &e, double fps) {
  int64_t frames = static_cast<int64_t>(e.endFrame) - static_cast<int64_t>(e.startFrame);
  return (static_cast<double>(frames) / e.playRate + e.putFrame) / fps;
}

// Heading, pitch, bank for order 17, written out.
void plainAngles(const double r[3], const double u[3], const double f[3], double hpb[3]) {
  double cy = std::sqrt(f[2] * f[2] + f[0] * f[0]);
  if (cy > 0x1p-19) {
    hpb[0] = std::atan2(f[0], f[2]);
    hpb[1] = std::atan2(-f[1], cy);
    hpb[2] = std::atan2(r[1], u[1]);
  } else {
    hpb[0] = 0.0;
    hpb[1] = std::atan2(-f[1], cy);
    hpb[2] = std::atan2(-u[0], r[0]);
  }
}

double plainChannel(int n, ChannelAssign word, double amplitude, const double own[3],
                    const double worldPosition[3], const double worldRotation[3],
                    const double localPosition[3], const double localRotation[3]) {
  int channel = word & 7;
  bool world = (word & 8) != 0;
  bool positionTarget = n < 3;
  if (channel == 0 || channel == 7) return own[n % 3];
  if (channel <= 3) {
    double v = (world ? worldPosition : localPosition)[channel - 1];
    return positionTarget ? amplitude * v : (amplitude * v) * kModuleFullTurn / 360.0;
  }
  double v = (world ? worldRotation : localRotation)[channel - 4];
  return positionTarget ? (amplitude * v) / kModuleRadiansPerDegree : amplitude * v;
}

void plainEvaluate(MotionInstance &m, const MotionAccess &access, const ItemInfo &info,
                   const SceneInfo &scene) {
  if (m.enable != 1 || m.eventCount < 1) return;
  int count = m.eventCount > MAX_EVENTS ? MAX_EVENTS : m.eventCount;
  for (int e = 0; e < count; ++e) {
    if (m.events[e].resolved == 0) plainLookUp(m.events[e], info);
  }
  double fps = scene.framesPerSecond, t = access.time;
  int active = -1;
  for (int k = count - 1; k >= 0 && active < 0; --k) {
    if (plainStart_s(m.events[k], fps) <= t && t < plainEnd_s(m.events[k], fps)) active = k;
  }
  if (active < 0) return;
  const MotionEvent &e = m.events[active];
  double sourceTime = (t - plainStart_s(e, fps)) * e.playRate + e.startFrame / fps;

  double ownPosition[3], ownRotation[3], worldPosition[3], right[3], up[3], forward[3];
  double worldRotation[3], localPosition[3], localRotation[3];
  access.getParam(PARAM_POSITION, t, ownPosition);
  access.getParam(PARAM_ROTATION, t, ownRotation);
  info.param(e.itemId, PARAM_WORLD_POSITION, sourceTime, worldPosition);
  info.param(e.itemId, PARAM_RIGHT, sourceTime, right);
  info.param(e.itemId, PARAM_UP, sourceTime, up);
  info.param(e.itemId, PARAM_FORWARD, sourceTime, forward);
  plainAngles(right, up, forward, worldRotation);
  info.param(e.itemId, PARAM_POSITION, sourceTime, localPosition);
  info.param(e.itemId, PARAM_ROTATION, sourceTime, localRotation);

  double position[3], rotation[3];
  for (int n = 0; n < 6; ++n) {
    double value = plainChannel(n, e.assign[n], e.amplitude[n], n < 3 ? ownPosition : ownRotation,
                                worldPosition, worldRotation, localPosition, localRotation);
    (n < 3 ? position : rotation)[n % 3] = value;
  }
  access.setParam(PARAM_POSITION, position);
  access.setParam(PARAM_ROTATION, rotation);
  m.lastSourceItem = e.itemId;
}

// ---- Random scenes, records and times.

const char *const kNames[] = {"", "Source", "Twin", "Bone", "Camera", "Light"};

void randomScene(Random &r) {
  fake.items.clear();
  fake.answerSeed = r.next();
  auto name = [&r]() -> const char * { return r.oneIn(8) ? nullptr : r.pick(kNames); };
  int objects = r.below(4);
  for (int o = 0; o < objects; ++o) {
    ItemId object = 0x10000001u + o;
    fake.items.push_back({object, HOST_OBJECT, 0, name()});
    for (int b = r.below(3); b > 0; --b) {
      fake.items.push_back(
          {0x40000001u + static_cast<ItemId>(fake.items.size()), HOST_BONE, object, name()});
    }
  }
  for (int c = r.below(3); c > 0; --c) {
    fake.items.push_back({0x30000000u + c, HOST_CAMERA, 0, name()});
  }
  for (int l = r.below(3); l > 0; --l) {
    fake.items.push_back({0x20000000u + l, HOST_LIGHT, 0, name()});
  }
}

double randomFps(Random &r) {
  static const double usual[] = {24, 25, 30, 29.97, 60, 23.976, 1, 0.5, 1000};
  static const double unusual[] = {0.0, -0.0, -30, kNaN, kInf, 1e-300, 1e300};
  return r.oneIn(8) ? r.pick(unusual) : r.pick(usual);
}

double randomRate(Random &r) {
  static const double rates[] = {1,      0.5,   2,      -1,   -0.5, 0.0,   -0.0, 1e-300,
                                 5e-324, 1e300, -1e300, kNaN, kInf, -kInf, 3,    -2.5};
  return r.oneIn(3) ? r.within(-4, 4) : r.pick(rates);
}

int32_t randomFrame(Random &r) {
  static const int32_t extreme[] = {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1, 32767, -32768};
  if (r.oneIn(16)) return r.pick(extreme);
  if (r.oneIn(16)) return static_cast<int32_t>(static_cast<uint32_t>(r.next()));
  return r.below(260) - 60;
}

// An end frame up to 120 frames after the start or 20 before, wrapping around
// at the ends of the 32-bit range.
int32_t endNear(Random &r, int32_t startFrame) {
  return static_cast<int32_t>(static_cast<uint32_t>(startFrame) + r.below(140) - 20u);
}

ChannelAssign randomWord(Random &r) {
  ChannelAssign word = r.below(16);
  if (r.oneIn(16)) word |= static_cast<ChannelAssign>(r.next() & 0x7ffffff0u);
  return word;
}

double randomAmplitude(Random &r) {
  static const double amplitudes[] = {1, -1, 0.0, -0.0, 2, 0.5, 1e300, 1e-310, kNaN, kInf};
  return r.oneIn(2) ? r.pick(amplitudes) : r.within(-3, 3);
}

void randomEventField(Random &r, MotionEvent &e) {
  switch (r.below(10)) {
    case 0:
      e.putFrame = randomFrame(r);
      break;
    case 1:
      e.startFrame = randomFrame(r);
      break;
    case 2:
      e.endFrame = r.oneIn(4) ? randomFrame(r) : endNear(r, e.startFrame);
      break;
    case 3:
      e.playRate = randomRate(r);
      break;
    case 4:
      e.assign[r.below(CHANNEL_COUNT)] = randomWord(r);
      break;
    case 5:
      e.amplitude[r.below(CHANNEL_COUNT)] = randomAmplitude(r);
      break;
    case 6:
      e.itemType = r.oneIn(6) ? r.pick({4, -1, 99}) : r.below(4);
      break;
    case 7:
      std::snprintf(e.itemName, sizeof e.itemName, "%s", r.pick(kNames));
      break;
    case 8:
      e.itemId = r.oneIn(2) ? 0 : 0x10000001u + r.below(4);
      break;
    default:
      e.resolved = r.pick({0, 0, 1, 2, -1});
      break;
  }
}

void randomEvent(Random &r, MotionEvent &e) {
  e.putFrame = randomFrame(r);
  e.startFrame = r.oneIn(2) ? 0 : randomFrame(r);
  e.endFrame = r.oneIn(6) ? randomFrame(r) : endNear(r, e.startFrame);
  e.playRate = randomRate(r);
  e.itemType = r.below(4);
  std::snprintf(e.itemName, sizeof e.itemName, "%s", r.pick(kNames));
  e.itemId = r.oneIn(3) ? 0 : 0x10000001u + r.below(4);
  e.resolved = r.oneIn(4) ? 0 : 1;
  for (int n = 0; n < CHANNEL_COUNT; ++n) {
    e.assign[n] = randomWord(r);
    e.amplitude[n] = randomAmplitude(r);
  }
}

void randomRecord(Random &r, MotionInstance &m) {
  m.enable = r.oneIn(10) ? r.pick({0, 2, -1}) : 1;
  m.eventCount = r.oneIn(12) ? r.pick({0, -1, 11, 1000}) : 1 + r.below(MAX_EVENTS);
  for (MotionEvent &e : m.events) randomEvent(r, e);
  // Mostly in ascending put frames, as the panel keeps them; now and then not.
  if (!r.oneIn(4)) return;
  for (int i = 0; i + 1 < MAX_EVENTS; ++i) {
    for (int j = i + 1; j < MAX_EVENTS; ++j) {
      if (m.events[i].putFrame > m.events[j].putFrame) std::swap(m.events[i], m.events[j]);
    }
  }
}

// A time the scan is sensitive to: an event's start or end time exactly, one
// representable step either side, a frame, or an odd value.
double randomTime(Random &r, const MotionInstance &m, double fps) {
  const MotionEvent &e = m.events[r.below(MAX_EVENTS)];
  double start = plainStart_s(e, fps), end = plainEnd_s(e, fps);
  switch (r.below(8)) {
    case 0:
      return start;
    case 1:
      return end;
    case 2:
      return std::nextafter(start, r.oneIn(2) ? kInf : -kInf);
    case 3:
      return std::nextafter(end, r.oneIn(2) ? kInf : -kInf);
    case 4:
      return r.pick({0.0, -0.0, kNaN, kInf, -kInf, 1e-300});
    case 5:
      return r.within(-100, 300);
    default:
      return (r.below(300) - 60) / fps;
  }
}

// ---- The comparison.

// One instance of the loaded module and the record the plain form works on.
struct Twin {
  MotionInstance *module = nullptr;
  MotionInstance plain;
  void sync() { std::memcpy(&plain, module, sizeof plain); }
};

class EvaluateAgainstPlainForm : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.itemInfo = ItemInfo{};
    fake.itemInfo.first = fakeFirst;
    fake.itemInfo.next = fakeNext;
    fake.itemInfo.name = fakeName;
    fake.itemInfo.param = fakeParam;
    fake.servedScene = 0;
    server = testing_support::loadedModule().find(CLASS_ITEM_MOTION_HANDLER);
    ASSERT_NE(server, nullptr);
    ASSERT_EQ(activate(), ACTIVATE_OK);
  }
  void TearDown() override {
    for (Twin &twin : twins) {
      if (twin.module) handler.destroy(twin.module);
    }
  }

  int32_t activate() { return server->activate(HANDLER_VERSION_MAX, serveGlobal, &handler); }

  void replace(Random &r, Twin &twin) {
    if (twin.module) handler.destroy(twin.module);
    twin.module = static_cast<MotionInstance *>(handler.create());
    ASSERT_NE(twin.module, nullptr);
    randomRecord(r, *twin.module);
  }

  // One edit of the kind a host, the panel or a load makes between two calls.
  void edit(Random &r) {
    MotionInstance &m = *twins[r.below(2)].module;
    int e = r.below(MAX_EVENTS);
    switch (r.below(16)) {
      case 0:
      case 1:
      case 2:
        randomEventField(r, m.events[e]);
        break;
      case 3:
        m.events[e].resolved = 0;
        break;
      case 4:
        m.eventCount = r.oneIn(6) ? r.pick({0, -1, 11}) : 1 + r.below(MAX_EVENTS);
        break;
      case 5:
        m.enable = r.oneIn(2) ? 1 : r.pick({0, 2});
        break;
      case 6:
        fake.scenes[fake.servedScene].framesPerSecond = randomFps(r);
        break;
      case 7:
        handler.copy(twins[0].module, twins[1].module);
        break;
      case 8:
        replace(r, twins[r.below(2)]);
        break;
      case 9:
        std::swap(m.events[e], m.events[r.below(MAX_EVENTS)]);
        break;
      case 10:  // the other scene record, at its own address, with its own rate
        fake.servedScene ^= 1;
        ASSERT_EQ(activate(), ACTIVATE_OK);
        break;
      case 11:
        randomScene(r);
        break;
      default:
        break;  // the same call again, or with another time
    }
  }

  const hostsim::ServerInfo *server = nullptr;
  HandlerTable handler{};
  Twin twins[2];
};

TEST_F(EvaluateAgainstPlainForm, EveryCallMatchesToTheBit) {
  std::vector<Call> moduleCalls, plainCalls;
  int applied = 0;
  for (int c = 0; c < kCases; ++c) {
    Random r(mix(kSeed + c));
    randomScene(r);
    fake.scenes[0].framesPerSecond = randomFps(r);
    fake.scenes[1].framesPerSecond = r.oneIn(2) ? fake.scenes[0].framesPerSecond : randomFps(r);
    for (Twin &twin : twins) replace(r, twin);
    for (int call = 0; call < kCallsPerCase; ++call) {
      edit(r);
      if (HasFatalFailure()) return;
      Twin &twin = twins[r.below(2)];
      twin.sync();
      const SceneInfo &scene = fake.scenes[fake.servedScene];
      MotionAccess access{};
      access.time = randomTime(r, twin.plain, scene.framesPerSecond);
      access.getParam = fakeGetParam;
      access.setParam = fakeSetParam;

      moduleCalls.clear();
      plainCalls.clear();
      fake.log = &moduleCalls;
      handler.evaluate(twin.module, &access);
      fake.log = &plainCalls;
      plainEvaluate(twin.plain, access, fake.itemInfo, scene);
      if (!plainCalls.empty() && plainCalls.back().op == 's') ++applied;

      SCOPED_TRACE(::testing::Message() << "case " << c << ", call " << call);
      ASSERT_EQ(moduleCalls.size(), plainCalls.size());
      for (size_t i = 0; i < plainCalls.size(); ++i) {
        ASSERT_EQ(moduleCalls[i], plainCalls[i]) << "host call " << i;
      }
      ASSERT_TRUE(std::memcmp(twin.module, &twin.plain, sizeof twin.plain) == 0)
          << testing_support::sameInstance(*twin.module, twin.plain).message();
    }
  }
  // Enough of the calls got as far as driving the target for the mapping to count.
  EXPECT_GT(applied, kCases * kCallsPerCase / 10);
}

}  // namespace
