// The instance's block of scene lines, through the loaded module: save writes
// it line by line, load reads it back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "hostsim/link/state_lines.h"
#include "model/motion_instance.h"
#include "tests/support/loaded_module.h"
#include "tests/support/record/same_instance.h"

namespace {

using testing_support::ModuleTest;
using testing_support::sameInstance;

// getline drops each newline and yields no empty last line for text that ends in one, so
// kArmBoneBlock splits into exactly 10 lines.
std::vector<std::string> splitLines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Ends every line, the last included, with a newline, which makes it the inverse of splitLines for
// text that ends in one.
std::string joinLines(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines) text += line + "\n";
  return text;
}

// One event with a source, timing and channels, defaults elsewhere.
struct EventFields {
  int32_t itemType = ITEM_TYPE_OBJECT;
  ItemId itemId = 0;
  int32_t putFrame = 0, startFrame = 0, endFrame = 0;
  double playRate = 1.0;
};

class SceneLines : public ModuleTest {
 protected:
  // The handler hands instances out as void pointers. ModuleTest keeps them and destroys them when
  // the test ends, so tests never free one.
  MotionInstance *newInstance() { return static_cast<MotionInstance *>(createInstance()); }

  // Takes the next free slot and raises the count without checking it, so callers must stay within
  // MAX_EVENTS. Fields that EventFields lacks (name, assigns, amplitudes, resolved) keep what the
  // instance held. The reference points into the instance, so later changes through it are saved
  // too.
  MotionEvent &addEvent(MotionInstance *instance, const EventFields &fields) {
    MotionEvent &event = instance->events[instance->eventCount++];
    event.itemType = fields.itemType;
    event.itemId = fields.itemId;
    event.putFrame = fields.putFrame;
    event.startFrame = fields.startFrame;
    event.endFrame = fields.endFrame;
    event.playRate = fields.playRate;
    return event;
  }

  // Saves the instance; every line is handed over with the length argument 128.
  std::vector<std::string> save(MotionInstance *instance) {
    // The writer stands in for the host's side of a save, recording each line and the length
    // argument that came with it.
    hostsim::BlockWriter writer;
    EXPECT_EQ(handler.save(instance, writer.state()), 0);
    for (int32_t length : writer.lengths()) EXPECT_EQ(length, 128);
    return writer.lines();
  }

  // Loads the lines; every read asks with the length argument 128. Returns the
  // number of lines read.
  size_t load(MotionInstance *instance, const std::vector<std::string> &lines) {
    hostsim::BlockReader reader(lines);
    EXPECT_EQ(handler.load(instance, reader.state()), 0);
    for (int32_t length : reader.lengths()) EXPECT_EQ(length, 128);
    // A load that asks for more lines than the block has fails here, so each test's block must be
    // long enough for the count it states.
    EXPECT_EQ(reader.readsPastEnd(), 0u);
    return reader.linesRead();
  }

  // Nine lines of an event whose timing and channel lines are given.
  static std::vector<std::string> eventLines(const std::string &name, const std::string &timing,
                                             const std::string &channel = "0 1.000000") {
    // The order is type, name, timing, channels. The type is "0" unless the caller overwrites the
    // first line. All channels share one text, and three lines plus six channels make the nine.
    std::vector<std::string> lines{"0", name, timing};
    lines.insert(lines.end(), CHANNEL_COUNT, channel);
    return lines;
  }
};

// The example block: a bone named "Arm Bone" put at frame 10, playing frames 0 to
// 60 at half rate, X from the source's world X and H from its local H at twice.
const char *const kArmBoneBlock = R"(1 1
1
Arm Bone
10 0 60 0.500000
9 1.000000
0 1.000000
0 1.000000
4 2.000000
0 1.000000
0 1.000000
)";

TEST_F(SceneLines, TheExampleBlockBothWays) {
  ItemId arm = scene.add(hostsim::ItemKind::Object, "Arm");
  ItemId bone = scene.add(hostsim::ItemKind::Bone, "Arm Bone", 0, arm);
  MotionInstance *instance = newInstance();
  MotionEvent &event = addEvent(instance, {ITEM_TYPE_BONE, bone, 10, 0, 60, 0.5});
  // The two flags add up to the 9 on the block's first channel line, and ASSIGN_H alone gives the
  // 4 on its fourth. Channels left untouched are written as "0 1.000000".
  event.assign[0] = ASSIGN_X | ASSIGN_WORLD;
  event.assign[3] = ASSIGN_H;
  event.amplitude[3] = 2.0;
  EXPECT_EQ(joinLines(save(instance)), kArmBoneBlock);

  MotionInstance *loaded = newInstance();
  // Starting from a copy of the fresh instance lets sameInstance also catch a load that changes a
  // field the block does not carry.
  MotionInstance expected = *loaded;
  expected.eventCount = 1;
  expected.events[0] = event;
  // The event was built from an item id and its own itemName was never set, so the name that load
  // takes from the block is filled in here.
  std::strcpy(expected.events[0].itemName, "Arm Bone");
  expected.events[0].itemId = 0;  // found again by name at the first evaluation
  // One line for enable and count, then nine for the single event.
  EXPECT_EQ(load(loaded, splitLines(kArmBoneBlock)), 10u);
  EXPECT_TRUE(sameInstance(*loaded, expected));
  // Unresolved, the source is saved under the name the block gave it.
  EXPECT_EQ(joinLines(save(loaded)), kArmBoneBlock);
}

TEST_F(SceneLines, NoEventsIsOneLine) {
  for (int32_t enable : {1, 0}) {
    MotionInstance *instance = newInstance();
    instance->enable = enable;
    std::vector<std::string> lines = save(instance);
    // The first line is enable, then the event count, so the two rounds expect "1 0" and "0 0".
    EXPECT_EQ(lines, std::vector<std::string>{std::to_string(enable) + " 0"});

    MotionInstance *loaded = newInstance();
    loaded->events[0].putFrame = 5;  // a record past the count is not read
    MotionInstance expected = *loaded;
    expected.enable = enable;
    EXPECT_EQ(load(loaded, lines), 1u);
    EXPECT_TRUE(sameInstance(*loaded, expected));
  }
}

TEST_F(SceneLines, NamesAreKeptWholeUpTo127Bytes) {
  struct Case {
    std::string name, kept;
  };
  // Lengths 127, 128 and 200 sit on, just past and far past the limit: 127 bytes plus the
  // terminator fill the 128 that each line is handed over with.
  const std::string a200(200, 'a');
  const Case cases[] = {
      {"Arm Bone", "Arm Bone"},
      {"  two  spaces  ", "  two  spaces  "},
      {a200.substr(0, 127), a200.substr(0, 127)},
      {a200.substr(0, 128), a200.substr(0, 127)},
      {a200, a200.substr(0, 127)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name.size());
    // The host's name, saved cut to the line.
    ItemId item = scene.add(hostsim::ItemKind::Object, c.name);
    MotionInstance *instance = newInstance();
    addEvent(instance, {ITEM_TYPE_OBJECT, item});
    std::vector<std::string> lines = save(instance);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[2], c.kept);

    // A name line the host hands over long, cut to itemName, and nothing past it
    // written.
    MotionInstance *loaded = newInstance();
    // These marks are not part of the block, so they must survive the load even when the name is
    // longer than itemName.
    loaded->events[0].itemId = 0x10000009u;
    loaded->events[0].resolved = 7;
    std::vector<std::string> block{"1 1"};
    for (const std::string &line : eventLines(c.name, "1 2 3 4.0")) block.push_back(line);
    load(loaded, block);
    EXPECT_EQ(std::string(loaded->events[0].itemName), c.kept);
    EXPECT_EQ(loaded->events[0].itemId, 0x10000009u);
    EXPECT_EQ(loaded->events[0].resolved, 7);
    // The timing line still lands in its own fields after an overlong name: the rest of a cut name
    // is dropped, not taken as the next line.
    EXPECT_EQ(loaded->events[0].putFrame, 1);
  }
}

// A host whose read fills the whole buffer and leaves it unterminated.
int32_t HOST_CALL readFullBuffer(void *hostData, char *buffer, int32_t length) {
  // The counter lives in the test and reaches the callback through hostData. The first line is all
  // '1' and later ones all 'n', so a load that went on to read events would show up as names full
  // of 'n'.
  int &lineNumber = *static_cast<int *>(hostData);
  std::memset(buffer, lineNumber++ == 0 ? '1' : 'n', static_cast<size_t>(length));
  return length;
}

TEST_F(SceneLines, AnUnterminatedLineIsCutToTheBuffer) {
  MotionInstance *instance = newInstance();
  MotionInstance expected = *instance;
  int lineNumber = 0;
  LoadState state{0, &lineNumber, readFullBuffer};
  EXPECT_EQ(handler.load(instance, &state), 0);
  // "111...1" is one integer past 32 bits: enable saturates, the count is not read.
  expected.enable = INT32_MAX;
  // The digits use up the whole line, so no second value is left for the count. It stays as it
  // was, and no event is filled.
  EXPECT_TRUE(sameInstance(*instance, expected));
}

TEST_F(SceneLines, NumbersAsWrittenAndReadBack) {
  struct Case {
    double value;
    std::string text;  // as written on a channel line after "0 "
    double back;       // as read back
  };
  // Small values keep six decimals, so 1/3 loses its tail and -0.0000004 rounds to a zero that
  // keeps its sign. 1e200 would need 201 digits before the point, so it is written with an
  // exponent and 17 significant digits, enough to read back the identical double.
  const Case cases[] = {
      {1.0 / 3.0, "0.333333", 0.333333},
      {-2.0, "-2.000000", -2.0},
      {0.5, "0.500000", 0.5},
      {-0.0000004, "-0.000000", -0.0},
      {1e200, "9.9999999999999997e+199", 1e200},
      {-1e200, "-9.9999999999999997e+199", -1e200},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    MotionInstance *instance = newInstance();
    MotionEvent &event = addEvent(instance, {});
    event.amplitude[5] = c.value;
    event.playRate = c.value;
    std::vector<std::string> lines = save(instance);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[9], "0 " + c.text);
    EXPECT_EQ(lines[3], "0 0 0 " + c.text);

    MotionInstance *loaded = newInstance();
    load(loaded, lines);
    EXPECT_EQ(loaded->events[0].amplitude[5], c.back);
    EXPECT_EQ(loaded->events[0].playRate, c.back);
    // -0.0 compares equal to 0.0, so only the sign bit shows that the minus came back.
    EXPECT_EQ(std::signbit(loaded->events[0].playRate), std::signbit(c.back));
  }
}

TEST_F(SceneLines, ALongNumberTakesShortTextOnlyWhenItsFixedTextWouldNotFit) {
  // "0 " and a "%lf" text of 118 digits before the point make 127 bytes, the most
  // a line holds; a sign or one digit more does not fit.
  struct Case {
    double value;
    bool fixed;
  };
  // 5e117 has 118 digits: 2 for "0 ", 118, and 7 for ".000000" make 127. 5e118 needs 128. The
  // minus sign costs one digit, so -5e116 with 117 digits still fits and -5e117 does not.
  for (Case c : {Case{5e117, true}, Case{5e118, false}, Case{-5e116, true}, Case{-5e117, false}}) {
    double value = c.value;
    bool fixed = c.fixed;
    SCOPED_TRACE(value);
    MotionInstance *instance = newInstance();
    addEvent(instance, {}).amplitude[0] = value;
    std::string line = save(instance)[4];
    EXPECT_LE(line.size(), 127u);
    EXPECT_EQ(line.size() == 127u, fixed);
    EXPECT_EQ(line.find('e') == std::string::npos, fixed) << line;

    MotionInstance *loaded = newInstance();
    std::vector<std::string> block{"1 1"};
    for (const std::string &l : eventLines("x", "0 0 0 1", line)) block.push_back(l);
    load(loaded, block);
    // The comparison is exact on purpose: both the fixed and the short text carry enough digits to
    // give back the same double.
    EXPECT_EQ(loaded->events[0].amplitude[0], value);
  }
}

TEST_F(SceneLines, ALineFillsItsValuesUpToTheFirstNonNumber) {
  struct Case {
    std::string timing;
    int32_t putFrame, startFrame, endFrame;
    double playRate;
  };
  // What the instance held before the load.
  const int32_t p = 91, s = 92, e = 93;
  const double r = 9.5;
  // Values fill from the left and stop at the first failure, even if numbers follow: "x 1 2 3"
  // sets nothing, and "+7 - 8 9 1" sets only 7, because a sign needs its digit right after it. A
  // partly valid number counts up to where it breaks, so "1e" gives 1 and "0x10" gives 0.
  const Case cases[] = {
      {"10 0 x 0.5", 10, 0, e, r},
      {"x 1 2 3", p, s, e, r},
      {"", p, s, e, r},
      {"10 20", 10, 20, e, r},
      {"  7\t-8   9 -.25", 7, -8, 9, -0.25},
      {"+7 - 8 9 1", 7, s, e, r},
      {"1,2,3,4", 1, s, e, r},
      {"10 0 60 0.5 trailing words", 10, 0, 60, 0.5},
      {"1 2 3.75", 1, 2, 3, 0.75},   // "%d" stops at the point, "%lf" takes ".75"
      {"1-2-3-4", 1, -2, -3, -4.0},  // the sign starts the next value
      {"1 2 3 5.", 1, 2, 3, 5.0},
      {"1 2 3 1e3", 1, 2, 3, 1000.0},
      {"1 2 3 1e", 1, 2, 3, 1.0},
      {"1 2 3 0x10", 1, 2, 3, 0.0},
      {"1 2 3 .", 1, 2, 3, r},
      {"1 2 3 -inf", 1, 2, 3, -HUGE_VAL},
      {"1 2 3 Infinity", 1, 2, 3, HUGE_VAL},
      // Integers beyond 32 bits saturate, with every digit taken.
      {"99999999999 -99999999999 2147483648 2", INT32_MAX, INT32_MIN, INT32_MAX, 2.0},
      {"2147483647 -2147483648 -0 -0", INT32_MAX, INT32_MIN, 0, -0.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.timing);
    MotionInstance *instance = newInstance();
    addEvent(instance, {ITEM_TYPE_OBJECT, 0, p, s, e, r});
    MotionInstance expected = *instance;
    expected.events[0].putFrame = c.putFrame;
    expected.events[0].startFrame = c.startFrame;
    expected.events[0].endFrame = c.endFrame;
    expected.events[0].playRate = c.playRate;
    // A timing line that breaks off does not end the event: the name before it and the channel
    // lines after it are still read. The channel lines carry the defaults, so expected needs no
    // change for them.
    std::strcpy(expected.events[0].itemName, "name");
    std::vector<std::string> block{"1 1"};
    for (const std::string &line : eventLines("name", c.timing)) block.push_back(line);
    load(instance, block);
    EXPECT_TRUE(sameInstance(*instance, expected));
  }
}

TEST_F(SceneLines, ANaNComesBackAsANaN) {
  MotionInstance *instance = newInstance();
  // A NaN is unequal even to itself, so it gets its own test with isnan rather than a row in the
  // tables above. The written text is only printed on failure, not compared.
  addEvent(instance, {}).playRate = std::nan("");
  std::vector<std::string> lines = save(instance);
  MotionInstance *loaded = newInstance();
  load(loaded, lines);
  EXPECT_TRUE(std::isnan(loaded->events[0].playRate)) << lines[3];
}

TEST_F(SceneLines, CountsBeyondTheListAreBounded) {
  struct Case {
    std::string count;
    size_t eventsInBlock;
    int32_t eventCount;
  };
  // Count "11" comes with a full eleventh event that must stay unread, "1000" has only the ten
  // that fit, and "-3" is followed by two events that must be ignored.
  const Case cases[] = {{"11", 11, 10}, {"1000", 10, 10}, {"-3", 2, 0}, {"10", 10, 10}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.count);
    MotionInstance *instance = newInstance();
    // Selection, folder, last source and used items are not in the block. Giving them values of
    // their own shows that load leaves them alone.
    instance->selectedEvent = 4;
    std::strcpy(instance->fileDir, "C:\\scenes");
    instance->lastSourceItem = 0x10000002u;
    instance->usedItems[0] = 0x10000002u;
    MotionInstance expected = *instance;
    expected.enable = 0;
    expected.eventCount = c.eventCount;

    std::vector<std::string> block{"0 " + c.count};
    for (size_t i = 0; i < c.eventsInBlock; ++i) {
      std::string frame = std::to_string(100 + i);
      for (const std::string &line : eventLines("e" + frame, frame + " 1 2 3")) {
        block.push_back(line);
      }
      // Events past the bounded count get no expected values, which also keeps the index inside
      // the list when the block has eleven.
      if (static_cast<int32_t>(i) < c.eventCount) {
        MotionEvent &event = expected.events[i];
        event.putFrame = 100 + static_cast<int32_t>(i);
        event.startFrame = 1;
        event.endFrame = 2;
        event.playRate = 3;
        std::strcpy(event.itemName, ("e" + frame).c_str());
      }
    }
    // Nothing past the events the list holds is read.
    EXPECT_EQ(load(instance, block), 1u + 9u * static_cast<size_t>(c.eventCount));
    EXPECT_TRUE(sameInstance(*instance, expected));
  }
}

TEST_F(SceneLines, LoadKeepsOrderSelectionAndSources) {
  MotionInstance *instance = newInstance();
  // The frames are deliberately out of order, so a load that sorted events by put frame would
  // fail.
  for (int32_t frame : {30, 10, 20}) {
    std::string name = "source " + std::to_string(frame);
    addEvent(instance, {ITEM_TYPE_CAMERA, scene.add(hostsim::ItemKind::Camera, name), frame});
  }
  std::vector<std::string> lines = save(instance);

  MotionInstance *loaded = newInstance();
  loaded->selectedEvent = 2;
  for (int i = 0; i < 3; ++i) {
    // Load fills in the names but leaves the ids and resolved marks already in the records, so
    // these values must still be there afterwards.
    loaded->events[i].itemId = 0x30000100u + static_cast<ItemId>(i);
    loaded->events[i].resolved = 1;
  }
  load(loaded, lines);
  EXPECT_EQ(loaded->eventCount, 3);
  EXPECT_EQ(loaded->selectedEvent, 2);
  const int32_t frames[] = {30, 10, 20};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(loaded->events[i].putFrame, frames[i]);
    EXPECT_EQ(std::string(loaded->events[i].itemName), "source " + std::to_string(frames[i]));
    EXPECT_EQ(loaded->events[i].itemType, ITEM_TYPE_CAMERA);
    EXPECT_EQ(loaded->events[i].itemId, 0x30000100u + static_cast<ItemId>(i));
    EXPECT_EQ(loaded->events[i].resolved, 1);
  }
}

// Reports zero for every parameter at any time, so evaluate gets an answer without a real target
// behind it.
void HOST_CALL targetParam(int32_t, double, double out[3]) {
  out[0] = out[1] = out[2] = 0;
}
void HOST_CALL ignoreSetParam(int32_t, const double[3]) {}

TEST_F(SceneLines, TheFirstEvaluationAfterALoadFindsSourcesByName) {
  ItemId object = scene.add(hostsim::ItemKind::Object, "Rig");
  ItemId bone = scene.add(hostsim::ItemKind::Bone, "Arm Bone", 0, object);
  ItemId light = scene.add(hostsim::ItemKind::Light, "Key Light");
  std::vector<std::string> block{"1 3"};
  for (const auto &source : {std::make_pair("1", "Arm Bone"), std::make_pair("3", "Key Light"),
                             std::make_pair("0", "Nowhere")}) {
    std::vector<std::string> lines = eventLines(source.second, "0 0 10 1");
    // eventLines always writes type "0". The type has to match the kind of the named item for the
    // lookup to find it: 1 for the bone, 3 for the light.
    lines[0] = source.first;
    block.insert(block.end(), lines.begin(), lines.end());
  }
  MotionInstance *instance = newInstance();
  load(instance, block);
  MotionAccess access{0x10000001u, 0, 0.0, targetParam, ignoreSetParam};
  handler.evaluate(instance, &access);
  EXPECT_EQ(instance->events[0].itemId, bone);
  EXPECT_EQ(instance->events[1].itemId, light);
  EXPECT_EQ(instance->events[2].itemId, 0u);
  // The event whose source does not exist keeps id 0 and is marked resolved as well, so the mark
  // means looked up, not found.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(instance->events[i].resolved, 1) << i;
}

TEST_F(SceneLines, RandomInstancesComeBackWhole) {
  // The fixed seed repeats the same instances on each run with a given standard library, so a
  // failing round can be reproduced.
  std::mt19937 random(20261222);
  auto pick = [&](int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(random);
  };
  // The four kinds cover small fractions, numbers up to a billion, magnitudes from near zero to
  // about 1e301, and whole numbers. The third kind reaches both ends: values that round to zero at
  // six decimals and values that need an exponent.
  auto anyDouble = [&] {
    switch (pick(0, 3)) {
      case 0:
        return std::uniform_real_distribution<double>(-2, 2)(random);
      case 1:
        return std::uniform_real_distribution<double>(-1e9, 1e9)(random);
      case 2:
        return std::ldexp(std::uniform_real_distribution<double>(-1, 1)(random), pick(-40, 1000));
      default:
        return static_cast<double>(pick(-100, 100));
    }
  };
  // Printable ASCII with spaces anywhere, even at the ends. 127 is the longest name that survives
  // a save uncut.
  auto anyName = [&] {
    std::string name(static_cast<size_t>(pick(1, 127)), ' ');
    for (char &c : name) c = static_cast<char>(pick(' ', '~'));
    return name;
  };
  // The values are 0 to 6, plain and with 8 added; 7 and 15 are left out. The pick from 0 to 13
  // below must match this list's 14 entries.
  const int32_t assigns[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14};
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    MotionInstance *instance = newInstance();
    instance->enable = pick(0, 1);
    std::vector<std::string> names;
    for (int32_t i = 0, count = pick(0, MAX_EVENTS); i < count; ++i) {
      names.push_back(anyName());
      // Half are resolved to an item the host names, half keep the scene's name.
      ItemId item = pick(0, 1) ? scene.add(hostsim::ItemKind::Object, names.back()) : 0;
      // A braced list evaluates its items from left to right, so the order of the random draws is
      // fixed.
      MotionEvent &event =
          addEvent(instance, {pick(0, 3), item, pick(INT32_MIN, INT32_MAX),
                              pick(INT32_MIN, INT32_MAX), pick(INT32_MIN, INT32_MAX), anyDouble()});
      // With no item to ask for a name, save falls back on itemName. At most 127 characters and
      // the terminator are copied.
      if (!item) std::strcpy(event.itemName, names.back().c_str());
      for (int n = 0; n < CHANNEL_COUNT; ++n) {
        event.assign[n] = assigns[pick(0, 13)];
        event.amplitude[n] = anyDouble();
      }
    }
    MotionInstance *loaded = newInstance();
    load(loaded, save(instance));
    ASSERT_EQ(loaded->enable, instance->enable);
    // The loop below indexes both instances by this count, so a mismatch must end the test first.
    ASSERT_EQ(loaded->eventCount, instance->eventCount);
    auto sixDecimals = [](double back, double original) {
      // Six decimals are off by at most half a unit of the last, 5e-7: 1/3 comes back 0.00000033
      // lower. The relative part covers rounding in large values, where neighbouring doubles lie
      // further apart than that.
      EXPECT_NEAR(back, original, 5e-7 + std::fabs(original) * 1e-15);
    };
    for (int32_t i = 0; i < instance->eventCount; ++i) {
      const MotionEvent &a = loaded->events[i];
      const MotionEvent &e = instance->events[i];
      EXPECT_EQ(a.itemType, e.itemType);
      // Compared with the generated name, not with the original's itemName, because an event with
      // an item was saved under the host's name and never had its own filled in.
      EXPECT_EQ(std::string(a.itemName), names[i]);
      EXPECT_EQ(a.putFrame, e.putFrame);
      EXPECT_EQ(a.startFrame, e.startFrame);
      EXPECT_EQ(a.endFrame, e.endFrame);
      sixDecimals(a.playRate, e.playRate);
      for (int n = 0; n < CHANNEL_COUNT; ++n) {
        EXPECT_EQ(a.assign[n], e.assign[n]);
        sixDecimals(a.amplitude[n], e.amplitude[n]);
      }
    }
  }
}

}  // namespace
