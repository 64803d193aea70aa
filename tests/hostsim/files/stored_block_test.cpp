// The host side's reading of a stored block against what the loaded module does
// with the same lines: what its load holds, what its save then writes, which
// event its evaluation applies at each frame, and which source it finds.
#include "hostsim/files/stored_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "hostsim/link/state_lines.h"
#include "tests/support/record/host_fixture.h"

namespace {

using hostsim::ItemKind;
using hostsim::StoredBlock;
using hostsim::StoredEvent;

// The fixture names an item with the start of this, and two cases store it as an event's source:
// once whole, once with one more character.
const std::string kLongName(200, 'n');

// One event's lines: type, name, timing, then the channel lines given (the
// rest "0 1.000000").
std::vector<std::string> eventLines(const std::string &type, const std::string &name,
                                    const std::string &timing,
                                    std::vector<std::string> channels = {"9 1.000000"}) {
  std::vector<std::string> lines{type, name, timing};
  // An event takes nine lines whatever is given: resize fills a short list up to six channels with
  // the default and would cut a longer one.
  channels.resize(6, "0 1.000000");
  lines.insert(lines.end(), channels.begin(), channels.end());
  return lines;
}

// The head goes in as given and its count is not matched to the events passed, so a case can
// announce 2 events and bring fewer lines, or announce -3.
std::vector<std::string> blockOf(const std::string &head,
                                 const std::vector<std::vector<std::string>> &events) {
  std::vector<std::string> lines{head};
  for (const auto &event : events) lines.insert(lines.end(), event.begin(), event.end());
  return lines;
}

// Compares bits, not values: a nan equals the same nan, which == would deny, and -0 differs from
// 0, which == would miss. The cases with rates of nan and an amplitude of -0 need both.
bool sameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every field both readings hold, naming the first that differs.
::testing::AssertionResult holdsTheSame(const StoredEvent &host, const MotionEvent &module) {
  // EXPECT_TRUE prints the text of a failed result, so the field's name shows up in the test's
  // output.
  auto differs = [](const char *field) { return ::testing::AssertionFailure() << field; };
  if (host.itemType != module.itemType) return differs("itemType");
  if (host.sourceName != module.itemName) return differs("name");
  if (host.putFrame != module.putFrame) return differs("putFrame");
  if (host.startFrame != module.startFrame) return differs("startFrame");
  if (host.endFrame != module.endFrame) return differs("endFrame");
  if (!sameBits(host.playRate, module.playRate)) return differs("playRate");
  for (int n = 0; n < CHANNEL_COUNT; ++n) {
    if (host.assign[n] != module.assign[n]) return differs("assign");
    if (!sameBits(host.amplitude[n], module.amplitude[n])) return differs("amplitude");
  }
  return ::testing::AssertionSuccess();
}

// The event the host-side reading says drives at `frame`: the last one in the
// list whose coverage holds the frame, as evaluation scans; -1 for none.
int drivingEvent(const StoredBlock &block, double frame) {
  if (block.enable != 1) return -1;
  // The index is signed so that the scan can step below 0 and end; an unsigned one would wrap
  // round. If events 0 and 1 both cover a frame, 1 is met first and wins.
  for (int k = static_cast<int>(block.events.size()) - 1; k >= 0; --k) {
    hostsim::Coverage c = hostsim::coverageOf(block.events[static_cast<size_t>(k)]);
    // The start belongs to the coverage and the end does not: one from 10 to 70 holds 10 and 69.5
    // but not 70. An endless one has no end to compare with.
    if (!c.never && c.from <= frame && (c.endless || frame < c.to)) return k;
  }
  return -1;
}

// Frames at and beside where each event starts and ends.
std::set<double> framesToTry(const StoredBlock &block) {
  // The fixed frames give even a block without events something to evaluate, so that the module is
  // seen to leave the target alone.
  std::set<double> frames{-1, 0, 5, 30, 100};
  for (const StoredEvent &e : block.events) {
    hostsim::Coverage c = hostsim::coverageOf(e);
    // An endless event has no end worth trying, so its start stands in twice and the set drops the
    // repeats.
    for (double edge : {c.from, c.endless ? c.from : c.to}) {
      // Rates of nan or inf may give edges that are not finite. A nan must stay out of the set,
      // whose ordering it would break.
      if (!std::isfinite(edge)) continue;
      // For an edge at 10 this tries 9, 9.5, 10 and 10.5, so an edge that is rounded or counted to
      // the wrong side shows.
      for (double near : {edge - 1, edge - 0.5, edge, edge + 0.5}) frames.insert(near);
    }
  }
  return frames;
}

// A scene with a target to drive and the sources that the cases name. Each test attaches the
// module to the target itself.
class StoredBlockReading : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    target = host.scene.add(ItemKind::Object, "Target");
    for (const char *name : {"A", "B", "C"})
      sources.push_back(host.scene.add(ItemKind::Object, name));
    // Only here to be given as the last argument when the bone is added.
    ItemId rig = host.scene.add(ItemKind::Object, "Rig");
    host.scene.add(ItemKind::Bone, "A", 0, rig);  // a bone of a name objects also have
    // Gives the long stored name an item to be found under once it is cut to ITEM_NAME_LENGTH - 1
    // characters.
    cut = host.scene.add(ItemKind::Object, kLongName.substr(0, ITEM_NAME_LENGTH - 1));
  }

  ItemId target = 0, cut = 0;
  std::vector<ItemId> sources;
};

// Each case gives the same lines to the host's reading and to the module's load, then compares the
// fields, the lines saved, the source read at each frame and the item each event resolved to.
TEST_F(StoredBlockReading, ReadsEveryBlockAsTheLoadedModuleDoes) {
  // The whole timing line comes to 160 characters, 150 of them digits of the rate.
  const std::string longRate = "10 0 60 0." + std::string(150, '3');
  const struct {
    const char *what;
    std::vector<std::string> lines;
  } cases[] = {
      {"two plain events", blockOf("1 2", {eventLines("0", "A", "10 0 60 1.000000"),
                                           eventLines("0", "B", "80 60 0 -0.500000")})},
      {"overlapping, the later drives",
       blockOf("1 2", {eventLines("0", "A", "0 0 100 1.000000"),
                       eventLines("0", "B", "10 50 60 1.000000")})},
      {"rates nan, inf and -inf",
       blockOf("1 3", {eventLines("0", "A", "0 0 60 nan"), eventLines("0", "B", "10 0 60 inf"),
                       eventLines("0", "C", "20 60 0 -inf")})},
      {"a fractional end and an endless event",
       blockOf("1 2", {eventLines("0", "A", "10 0 60 0.7"), eventLines("0", "B", "90 5 6 0")})},
      {"frames beyond 32 bits",
       blockOf("1 2", {eventLines("0", "A", "-99999999999 0 99999999999 1.000000"),
                       eventLines("0", "B", "99999999999 0 10 1.000000")})},
      {"a name cut to an item's name", blockOf("1 1", {eventLines("0", kLongName, "0 0 60 1")})},
      {"a name longer than a line", blockOf("1 1", {eventLines("0", kLongName + "x", "0 0 60 1")})},
      {"a rate cut by the line buffer", blockOf("1 1", {eventLines("0", "A", longRate)})},
      {"a bone and an object of one name",
       blockOf("1 2", {eventLines("1", "A", "0 0 30 1"), eventLines("0", "A", "30 0 30 1")})},
      {"an unknown item type", blockOf("1 1", {eventLines("7", "A", "0 0 60 1")})},
      {"assignments beyond 32 bits and odd amplitudes",
       blockOf("1 1", {eventLines("0", "A", "0 0 60 1", {"99999999999 nan", "-9 inf", "7 -0"})})},
      {"lines that stop early", blockOf("1 1", {eventLines("0", "A", "10 x 60 1", {"9", "y 2"})})},
      {"eleven events", blockOf("1 11", std::vector<std::vector<std::string>>(
                                            11, eventLines("0", "B", "0 0 60 1.000000")))},
      {"a count beyond 32 bits", blockOf("1 99999999999", {eventLines("0", "A", "0 0 60 1")})},
      {"a negative count", blockOf("1 -3", {eventLines("0", "A", "0 0 60 1")})},
      {"fewer lines than announced",
       blockOf("1 2", {eventLines("0", "A", "0 0 60 1"), {"0", "B", "0 0 30 1"}})},
      {"switched off", blockOf("0 1", {eventLines("0", "A", "0 0 60 1")})},
      {"a header that does not read", blockOf("on 1", {eventLines("0", "A", "0 0 60 1")})},
      {"an empty block", {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    StoredBlock block = hostsim::readStoredBlock(c.lines);

    auto *instance = attach(target);
    hostsim::BlockReader reader(c.lines);
    // Load must return 0 for the damaged blocks too. A failed ASSERT leaves the whole test, so the
    // cases after it do not run.
    ASSERT_EQ(host.handler().load(instance, reader.state()), 0);
    EXPECT_EQ(instance->enable, block.enable);
    // An ASSERT, because the loops below index both lists by the same number.
    ASSERT_EQ(instance->eventCount, static_cast<int32_t>(block.events.size()));
    for (size_t i = 0; i < block.events.size(); ++i) {
      EXPECT_TRUE(holdsTheSame(block.events[i], instance->events[i])) << "event " << i + 1;
    }

    // Save after that load writes what the reading holds, line for line.
    hostsim::BlockWriter writer;
    host.handler().save(instance, writer.state());
    // The saved lines are compared with the reading and not with c.lines, as a damaged block need
    // not come back the way it was given.
    EXPECT_EQ(writer.lines(), hostsim::storedBlockLines(block));

    // Each frame is driven by the event, and from the source, the reading names.
    for (double frame : framesToTry(block)) {
      // Without this the calls of earlier frames would be counted with this frame's.
      host.services.clearCalls();
      motionAt(target, frame);
      const int k = drivingEvent(block, frame);
      std::vector<ItemId> read;
      for (const hostsim::HostCall &call : calls()) {
        if (call.op == "param") read.push_back(call.item);
      }
      if (k < 0) {
        EXPECT_TRUE(read.empty()) << "frame " << frame << ": the module drove the target";
      } else {
        const ItemId source = hostsim::resolveSource(host.scene, block.events[size_t(k)]);
        // Six reads, one for each channel, all from the one source: a read from an overlapped
        // event's source would fail here too.
        EXPECT_EQ(read, std::vector<ItemId>(6, source)) << "frame " << frame << ", event " << k + 1;
      }
    }
    if (block.enable == 1 && !block.events.empty()) {
      for (size_t i = 0; i < block.events.size(); ++i) {
        // This reaches the events that drive none of the frames tried, which the check by frame
        // cannot judge.
        EXPECT_EQ(instance->events[i].itemId, hostsim::resolveSource(host.scene, block.events[i]))
            << "event " << i + 1;
      }
    }
    // The next case attaches to the same target, which would otherwise still carry this case's
    // handler.
    host.scene.find(target)->handlers.clear();
  }
}

// The opposite direction: a block built by the host is written out, loaded by the module and saved
// again, and both texts must agree.
TEST_F(StoredBlockReading, WritesBlocksAsTheModulesSaveDoes) {
  StoredBlock block;
  block.enable = 1;
  for (int k = 0; k < 3; ++k) {
    StoredEvent e;
    e.itemType = k % 2;
    e.sourceName = "Source " + std::to_string(k);
    e.putFrame = 10 * k;
    e.startFrame = -k;
    e.endFrame = 60 + k;
    // The rates run -0.5, 0.5, 1.5 and the starts 0, -1, -2, so signs and fractions are both
    // written.
    e.playRate = -0.5 + k;
    e.assign = {9, 10, 11, 4 + k, 0, 13};
    // 1.0 / 3 has no finite decimal form, so the lines agree only if both sides round it to the
    // same digits.
    e.amplitude = {1, -2, 0.25, 30, 1.0 / 3, -0.125};
    block.events.push_back(e);
  }
  std::vector<std::string> lines = hostsim::storedBlockLines(block);
  auto *instance = attach(target);
  hostsim::BlockReader reader(lines);
  host.handler().load(instance, reader.state());
  hostsim::BlockWriter writer;
  host.handler().save(instance, writer.state());
  EXPECT_EQ(lines, writer.lines());
}

}  // namespace
