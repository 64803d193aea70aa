// Writing scene files: handler blocks through a handler's load and save,
// blocks removed and added, motion baked to keys in each version's layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <vector>

#include "hostsim/files/handler_blocks.h"
#include "hostsim/files/scene_file.h"
#include "hostsim/io/text_sink.h"
#include "tests/generator/scene_generator.h"
#include "tests/support/loaded_module.h"

namespace {

// A handler that keeps the lines it loaded and saves them upper-cased, so a
// test can tell saved lines from the ones read.
struct FakeInstance {
  // Load appends here and save reads from here without changing it, so after an attach a test can
  // look at exactly what the handler was given.
  std::vector<std::string> lines;
};
// The callbacks are plain functions with no test object to reach, so the counts live at file
// level. SetUp sets both back to 0, otherwise instances of an earlier test would be counted again.
int fakeCreated = 0;
int fakeDestroyed = 0;

void *HOST_CALL fakeCreate() {
  ++fakeCreated;
  return new FakeInstance;
}
void HOST_CALL fakeDestroy(void *instance) {
  ++fakeDestroyed;
  // The cast back to the created type matters: deleting through a void pointer would not run the
  // destructor that frees the stored lines.
  delete static_cast<FakeInstance *>(instance);
}
int32_t HOST_CALL fakeLoad(void *instance, const LoadState *state) {
  char buffer[STATE_LINE_LENGTH];
  // A negative result ends the block. Zero still counts as a line, so an empty line inside a block
  // does not stop the loading early. The buffer is reused, and emplace_back copies its text up to
  // the terminating zero.
  while (state->read(state->hostData, buffer, STATE_LINE_LENGTH) >= 0) {
    static_cast<FakeInstance *>(instance)->lines.emplace_back(buffer);
  }
  return 0;
}
int32_t HOST_CALL fakeSave(void *instance, const SaveState *state) {
  // The line is taken by value, so upper-casing changes what is written and not what the instance
  // holds.
  for (std::string line : static_cast<FakeInstance *>(instance)->lines) {
    // toupper takes an int that must fit an unsigned char or be EOF, so a plain char that is
    // negative has to be converted first.
    for (char &c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    state->write(state->hostData, line.c_str(), STATE_LINE_LENGTH);
  }
  return 0;
}

HandlerTable fakeTable() {
  // The empty braces zero the whole table, so an entry that is not set below is null rather than
  // indeterminate.
  HandlerTable table{};
  table.create = fakeCreate;
  table.destroy = fakeDestroy;
  table.load = fakeLoad;
  table.save = fakeSave;
  return table;
}

// Two items; the first with two motion handlers (one of another server, one
// disabled), the second with one. CRLF line ends throughout.
const char *const kWithHandlers =
    "LWSC\r\n3\r\n\r\n"
    "AddNullObject Target\r\n"
    "ObjectMotion\r\nNumChannels 1\r\nChannel 0\r\n{ Envelope\r\n  1\r\n"
    "  Key 2 0 0 0 0 0 0 0 0\r\n  Behaviors 1 1\r\n}\r\n"
    "Plugin ItemMotionHandler 1 ZR_Vestrow\r\n1 1\r\n  lead spaces kept\r\nEndPlugin\r\n"
    "PluginEnabled 0\r\n"
    "Plugin ItemMotionHandler 2 Other_Server\r\nopaque\r\nEndPlugin\r\n"
    "Plugin ItemMotionHandler 3 ZR_Vestrow\r\n0 0\r\nEndPlugin\r\n"
    "ShadowOptions 7\r\n\r\n"
    "AddNullObject Source\r\n"
    "Plugin ItemMotionHandler 1 ZR_Vestrow\r\nsource block\r\nEndPlugin\r\n";

// The scene is read for each test, but no handler instance exists until a test calls attach().
// Tests that only edit the file's text skip it, and tests that swap a callback in the table do so
// before it.
class SceneFileHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    fakeCreated = fakeDestroyed = 0;
    read = hostsim::readSceneText(kWithHandlers);
  }
  void attach() { hostsim::attachHandlers(read.file, read.scene, resolve, bindings); }
  // This runs after tests that never attached and after one that has already destroyed its
  // handlers, so destroyHandlers must accept both.
  void TearDown() override { hostsim::destroyHandlers(read.scene); }

  HandlerTable table = fakeTable();
  // Null means that the server is not known here. Of the four blocks in the text, Other_Server's
  // one gets no instance and no binding, which leaves three bindings. The pointer handed out is to
  // the fixture's own table, so it stays valid for the whole test.
  hostsim::HandlerResolver resolve = [this](const std::string &server) -> const HandlerTable * {
    return server == "ZR_Vestrow" ? &table : nullptr;
  };
  hostsim::SceneRead read;
  std::vector<hostsim::HandlerBinding> bindings;
};

TEST_F(SceneFileHandlers, BlocksReachLoadLineByLineAndSaveReplacesOnlyThem) {
  attach();
  const hostsim::Item &target = read.scene.items()[0];
  const hostsim::Item &source = read.scene.items()[1];
  ASSERT_EQ(target.handlers.size(), 2u);  // the other server's block stays text
  ASSERT_EQ(source.handlers.size(), 1u);
  // This block is followed by PluginEnabled 0 and is loaded all the same. The leading spaces must
  // reach the handler, since they are part of the line.
  EXPECT_EQ(static_cast<FakeInstance *>(target.handlers[0].instance)->lines,
            (std::vector<std::string>{"1 1", "  lead spaces kept"}));
  // Index 1 among the instances is the block numbered 3 in the text, because the block numbered 2
  // belongs to the other server and has no instance.
  EXPECT_EQ(static_cast<FakeInstance *>(target.handlers[1].instance)->lines,
            (std::vector<std::string>{"0 0"}));

  hostsim::saveHandlers(read.file, bindings);
  std::string expected = kWithHandlers;
  // Just two of the loaded lines contain letters. "1 1" and "0 0" come out of the upper-casing
  // unchanged, and "opaque" has to stay in lower case because its block is never saved by a
  // handler.
  for (const char *line : {"  lead spaces kept", "source block"}) {
    std::string upper = line;
    for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    expected.replace(expected.find(line), upper.size(), upper);
  }
  EXPECT_EQ(read.file.write(), expected);
  // Destroyed here rather than left to TearDown, so that the counts can be compared inside the
  // test. The three instances are two on Target and one on Source.
  hostsim::destroyHandlers(read.scene);
  EXPECT_EQ(fakeDestroyed, fakeCreated);
  EXPECT_EQ(fakeCreated, 3);
}

TEST_F(SceneFileHandlers, SavingWhatWasLoadedLeavesTheFileAsItWas) {
  // Saving the lines as loaded must give back the same bytes, CRLF ends included. The callback is
  // replaced before attach(), and a lambda without captures converts to the function pointer the
  // table needs.
  table.save = [](void *instance, const SaveState *state) -> int32_t {
    for (const std::string &line : static_cast<FakeInstance *>(instance)->lines) {
      state->write(state->hostData, line.c_str(), STATE_LINE_LENGTH);
    }
    return 0;
  };
  attach();
  hostsim::saveHandlers(read.file, bindings);
  EXPECT_EQ(read.file.write(), kWithHandlers);
}

TEST_F(SceneFileHandlers, RemovingABlockRenumbersTheItemsLaterHandlers) {
  // The index counts blocks through the whole file, so 0 is Target's first. Its PluginEnabled line
  // goes with it, as otherwise that line would stand after no block.
  read.file.removeHandlerBlock(0);
  std::string expected = kWithHandlers;
  const std::string first =
      "Plugin ItemMotionHandler 1 ZR_Vestrow\r\n1 1\r\n  lead spaces kept\r\nEndPlugin\r\n"
      "PluginEnabled 0\r\n";
  expected.erase(expected.find(first), first.size());
  // 19 is the length of "ItemMotionHandler 2": 17 letters, a space and a digit. Source's block
  // keeps its number 1, since numbering starts afresh for each item.
  expected.replace(expected.find("ItemMotionHandler 2"), 19, "ItemMotionHandler 1");
  expected.replace(expected.find("ItemMotionHandler 3"), 19, "ItemMotionHandler 2");
  EXPECT_EQ(read.file.write(), expected);
  // Read back, the remaining blocks are where the writer put them.
  hostsim::SceneRead again = hostsim::readSceneText(expected);
  EXPECT_EQ(again.file.handlerBlocks().size(), 3u);
  // After the removal the blocks are Other_Server as 1, Target's last as 2 and Source's as 1, so
  // index 1 has slot 2.
  EXPECT_EQ(again.file.handlerBlocks()[1].slot, 2);
}

TEST_F(SceneFileHandlers, AnAddedBlockFollowsTheItemsLastHandler) {
  ItemId source = read.scene.items()[1].id;
  size_t block = read.file.addHandlerBlock(source, "ZR_Vestrow", {"1 0"});
  ASSERT_NE(block, SIZE_MAX);
  // Source is the last item and ends with its block 1, so the new block is number 2 and its text
  // is simply appended, with the CRLF ends of the file.
  std::string expected =
      std::string(kWithHandlers) + "Plugin ItemMotionHandler 2 ZR_Vestrow\r\n1 0\r\nEndPlugin\r\n";
  EXPECT_EQ(read.file.write(), expected);
  // An id that no item has is answered with SIZE_MAX instead of an index, so callers must compare
  // before using the result.
  EXPECT_EQ(read.file.addHandlerBlock(0x10000099u, "ZR_Vestrow", {}), SIZE_MAX);
}

// Lines set back to those read leave the block's bytes as read, though its
// own line ends are not the file's.
TEST(SceneFileWrite, LinesSetBackToThoseReadWriteTheBytesRead) {
  std::string text = kWithHandlers;
  const std::string block = "1 1\r\n  lead spaces kept\r\nEndPlugin\r\n";
  // The block's three lines now end in LF while the rest of the file keeps CRLF. A writer that
  // rebuilt the block with the file's line end would give different bytes.
  text.replace(text.find(block), block.size(), "1 1\n  lead spaces kept\nEndPlugin\n");
  hostsim::SceneRead read = hostsim::readSceneText(text);
  // A copy, so the edit below cannot change the lines that are later set back.
  const std::vector<std::string> lines = read.file.handlerBlocks()[0].lines;
  read.file.setHandlerLines(0, {"2 2"});
  // Shows that the edit does reach the output. Without this, the last check would also pass if
  // setHandlerLines did nothing.
  EXPECT_NE(read.file.write(), text);
  read.file.setHandlerLines(0, lines);
  EXPECT_EQ(read.file.write(), text);
}

// The blocks' edits taken and put back: the file writes what it wrote when
// they were taken, and two sets of edits are alike when they write the same.
TEST_F(SceneFileHandlers, EditsPutBackWriteWhatTheyWroteWhenTaken) {
  // The snapshots are kept as values, so they can be put back in either direction: to the state as
  // read, then forward to the edited one.
  const hostsim::HandlerBlockEdits asRead = read.file.handlerBlockEdits();
  read.file.setHandlerLines(0, {"edited"});
  ASSERT_NE(read.file.addHandlerBlock(read.scene.items()[1].id, "ZR_Vestrow", {"added"}), SIZE_MAX);
  const hostsim::HandlerBlockEdits edited = read.file.handlerBlockEdits();
  const std::string editedText = read.file.write();
  read.file.setHandlerLines(3, {"added later"});
  const hostsim::HandlerBlockEdits later = read.file.handlerBlockEdits();

  EXPECT_TRUE(asRead.writesSameAs(asRead));
  EXPECT_TRUE(edited.writesSameAs(edited));
  EXPECT_FALSE(asRead.writesSameAs(edited)) << "a block more";
  EXPECT_FALSE(edited.writesSameAs(later)) << "an added block's lines";

  // Going back drops the added block as well as the changed lines, leaving the four blocks read.
  // Attaching afterwards gives three bindings, as the other server's block gets none.
  read.file.restoreHandlerBlockEdits(asRead);
  EXPECT_EQ(read.file.write(), kWithHandlers);
  EXPECT_EQ(read.file.handlerBlocks().size(), 4u);
  attach();
  EXPECT_EQ(bindings.size(), 3u) << "the block added since is gone";
  read.file.restoreHandlerBlockEdits(edited);
  EXPECT_EQ(read.file.write(), editedText);
  // Set back by hand to the lines read, the blocks write as read again.
  read.file.restoreHandlerBlockEdits(asRead);
  read.file.setHandlerLines(0, {"other"});
  read.file.setHandlerLines(0, asRead.blocks[0].lines);
  // The comparison is about what would be written, not about whether a block was touched: block 0
  // was edited twice here and still counts as the same.
  EXPECT_TRUE(read.file.handlerBlockEdits().writesSameAs(asRead));
}

// A file read for its keys alone writes, its lines read again a piece at a
// time from the text first read, what the file read whole writes, with the
// same edits: blocks replaced, removed and added, next to each other, in
// files with and without a last line end, CRLF or not.
TEST(SceneFileWrite, LinesReadAgainInPiecesWriteWhatTheWholeTextWrites) {
  std::vector<std::string> texts = {
      kWithHandlers, std::string(kWithHandlers).substr(0, strlen(kWithHandlers) - 2)};
  std::string plain = kWithHandlers;
  // Each pass erases one character, the CR of the first CRLF found, and leaves its LF. The loop
  // ends when no pair is left.
  for (size_t at; (at = plain.find("\r\n")) != std::string::npos;) plain.erase(at, 1);
  texts.push_back(plain);
  generator::SceneShape heavy;
  heavy.objects = 40;
  heavy.keyedChannels = 9;
  heavy.keysPerChannel = 300;
  heavy.drivenTargets = 12;
  texts.push_back(generator::generateScene(heavy));
  for (const auto &entry : std::filesystem::directory_iterator(testing_support::testScene(""))) {
    if (entry.path().extension() == ".lws")
      texts.push_back(testing_support::readFile(entry.path().string()));
  }
  for (size_t t = 0; t < texts.size(); ++t) {
    // Index 0 is the CRLF text, 1 the same without its last line end, 2 the LF text and 3 the
    // generated scene. From 4 on come the scenes of the test directory, whose order is not
    // specified and may differ between machines.
    SCOPED_TRACE("text " + std::to_string(t));
    const std::string &text = texts[t];
    hostsim::SceneRead whole = hostsim::readSceneText(text);
    hostsim::SceneRead keys = hostsim::readSceneText(text, hostsim::TextKept::Settings);
    // Offsets refer to the text as first read, whatever edits have been made since. A range past
    // its end is recorded as a failure and returns before the copy, so nothing is read out of
    // bounds.
    const hostsim::SceneLines::TextReader read = [&](uint64_t offset, char *data, size_t size) {
      ASSERT_LE(offset + size, text.size());
      std::memcpy(data, text.data() + offset, size);
    };
    auto expectTheSame = [&] {
      hostsim::StringSink pieces;
      keys.file.write(pieces, read);
      // Compared inside EXPECT_TRUE so that a mismatch does not print two whole scenes.
      EXPECT_TRUE(pieces.text == whole.file.write());
    };
    expectTheSame();
    // Counted once, before the edits, so both reads get the same edits and blocks added later are
    // not among them.
    const size_t blocks = whole.file.handlerBlocks().size();
    for (hostsim::SceneRead *read : {&whole, &keys}) {
      // Lines are set before the removal, so b is an index into the blocks as read. With four
      // blocks, 0 and 2 are edited, 1 between them is removed and 3 stays, which puts different
      // edits side by side.
      for (size_t b = 0; b < blocks; b += 2)
        read->file.setHandlerLines(b, {"edited", std::to_string(b)});
      if (blocks > 1) read->file.removeHandlerBlock(1);
      for (size_t i = 0; i < read->scene.items().size(); i += 3) {
        read->file.addHandlerBlock(read->scene.items()[i].id, "ZR_Vestrow", {"added"});
      }
    }
    expectTheSame();
    // Baked motion's place is not kept: nothing is written.
    hostsim::BakedMotion motion;
    motion.frames = {0};
    motion.values = {{1, 2, 3, 0, 0, 0, 1, 1, 1}};
    // A scene without items has nothing to bake, and items()[0] would be out of range.
    if (!keys.scene.items().empty()) {
      keys.file.bakeMotion(keys.scene.items()[0].id, motion, 30);
      hostsim::StringSink none;
      EXPECT_THROW(keys.file.write(none, read), std::logic_error);
      // The refusal must come before the first output, so that a sink is not left with half a
      // file.
      EXPECT_EQ(none.text, "");
    }
  }
}

TEST(SceneFileWrite, EditsOnAFileWithoutAFinalLineEnd) {
  const std::string text = "LWSC\n3\nAddNullObject N\nShadowOptions 7";
  hostsim::SceneRead read = hostsim::readSceneText(text);
  EXPECT_EQ(read.file.write(), text);
  // No motion block: the baked one follows the creating line.
  hostsim::BakedMotion motion;
  motion.frames = {0};
  motion.values = {{1, 2, 3, 0, 0, 0, 1, 1, 1}};
  // The item has neither a motion block nor a handler block, so both must be put in new, ahead of
  // a last line that has no line end to separate it from them.
  read.file.bakeMotion(0x10000000u, motion, 30);
  ASSERT_NE(read.file.addHandlerBlock(0x10000000u, "ZR_Vestrow", {"1 0"}), SIZE_MAX);
  hostsim::SceneRead back = hostsim::readSceneText(read.file.write());
  // One key at frame 0 holds its value from then on, so Z is still 3 at time 5.
  EXPECT_EQ(back.scene.items()[0].channels[hostsim::CH_Z].valueAt(5), 3.0);
  ASSERT_EQ(back.file.handlerBlocks().size(), 1u);
  EXPECT_EQ(back.file.handlerBlocks()[0].lines, std::vector<std::string>{"1 0"});
  // The line without an end is still last and whole: neither insertion was run together with it or
  // placed after it.
  EXPECT_EQ(back.file.lines()[back.file.lines().size() - 1], "ShadowOptions 7");
}

TEST_F(SceneFileHandlers, ACreateThatFailsIsReported) {
  table.create = []() -> void * { return nullptr; };
  std::string error;
  try {
    hostsim::attachHandlers(read.file, read.scene, resolve, bindings);
  } catch (const hostsim::Fault &fault) {
    error = fault.what();
  }
  // Lines count from 1. The header takes three, Target's creating line is 4, its motion block runs
  // from 5 to 12, and the first Plugin line is 13. If nothing were thrown, error would stay empty
  // and the comparison would fail.
  EXPECT_EQ(error, "line 13: ZR_Vestrow could not create an instance");
}

// Baked motion, written in each version's layout and read back: the keys
// land on the frames with the values given, angles through the unit change,
// and every line outside the motion block is as it was.
struct LayoutScene {
  const char *what;
  std::string text;
};

// A scene of every layout the writer keys baked motion in.
std::vector<LayoutScene> layoutScenes() {
  const char *const kVersion1 =
      "LWSC\n1\n\nFramesPerSecond 24\n\nLoadObject box.lwo\nObjectMotion (unnamed)\n  9\n  1\n"
      "  0 0 0 0 0 0 1 1 1\n  0 0 0 0 0\nEndBehavior 1\nShadowOptions 7\n";
  return {
      {"v1", kVersion1},
      {"v2", testing_support::readFile(testing_support::testScene("move_x_oldformat_56.lws"))},
      {"v3", testing_support::readFile(testing_support::testScene("move_x_oldformat_6.lws"))},
      {"v5", testing_support::readFile(testing_support::testScene("move_x.lws"))},
  };
}

TEST(SceneFileBake, BakedKeysReadBackInEveryLayout) {
  for (const LayoutScene &scene : layoutScenes()) {
    hostsim::SceneRead read = hostsim::readSceneText(scene.text);
    // Copied before baking, because its line numbers are needed later to cut up the original text,
    // which the baked file no longer matches.
    const hostsim::ItemSection section = read.file.sections().front();
    hostsim::BakedMotion motion;
    for (int frame = -2; frame <= 12; frame += 2) {
      motion.frames.push_back(frame);
      std::array<double, hostsim::ITEM_CHANNEL_COUNT> values;
      // The phase differs by channel and the angle by frame, so values swapped between channels or
      // shifted by a frame would show. The eight frames start at -2 to cover keys before time 0.
      for (int c = 0; c < hostsim::ITEM_CHANNEL_COUNT; ++c) values[c] = std::sin(frame * 0.3 + c);
      motion.values.push_back(values);
    }
    read.file.bakeMotion(section.id, motion, read.scene.framesPerSecond);
    std::string written = read.file.write();

    hostsim::SceneRead back = hostsim::readSceneText(written);
    const hostsim::Item &item = back.scene.items().front();
    for (size_t k = 0; k < motion.frames.size(); ++k) {
      // Channels are evaluated by time, not by frame: at the 24 frames per second of v1, frame 12
      // lies at 0.5.
      double t = motion.frames[k] / back.scene.framesPerSecond;
      for (int c = 0; c < hostsim::ITEM_CHANNEL_COUNT; ++c) {
        EXPECT_NEAR(item.channels[c].valueAt(t), motion.values[k][c], 1e-12)
            << scene.what << " channel " << c << " frame " << motion.frames[k];
      }
    }
    // Held outside the baked frames.
    EXPECT_NEAR(item.channels[0].valueAt(100), motion.values.back()[0], 1e-12) << scene.what;

    // Before and after the motion block, the text is the original's.
    auto offsetOfLine = [](const std::string &text, size_t line) {
      size_t at = 0;
      for (size_t i = 0; i < line; ++i) at = text.find('\n', at) + 1;
      return at;
    };
    size_t before = offsetOfLine(scene.text, section.motionFirst);
    // Measured from the end of the text, because the baked block may be longer or shorter than the
    // one it replaces and would shift offsets taken from the start.
    size_t after = scene.text.size() - offsetOfLine(scene.text, section.motionEnd);
    EXPECT_EQ(written.substr(0, before), scene.text.substr(0, before)) << scene.what;
    EXPECT_EQ(written.substr(written.size() - after), scene.text.substr(scene.text.size() - after))
        << scene.what;
    EXPECT_EQ(back.file.sections().front().motionChannels, section.motionChannels);
  }
}

// Keys made into text on several threads, many pieces of them, read as they
// are written: the text of one thread.
TEST(SceneFileBake, KeysWrittenOnSeveralThreadsAreTheTextOfOne) {
  for (const LayoutScene &scene : layoutScenes()) {
    SCOPED_TRACE(scene.what);
    hostsim::SceneRead read = hostsim::readSceneText(scene.text);
    hostsim::BakedMotion motion;
    for (int frame = 0; frame < 40000; ++frame) {
      motion.frames.push_back(frame);
      std::array<double, hostsim::ITEM_CHANNEL_COUNT> values;
      for (int c = 0; c < hostsim::ITEM_CHANNEL_COUNT; ++c) {
        values[c] = c == 7 ? 1 : std::sin(frame * 0.001 + c);  // one channel holds a value
      }
      motion.values.push_back(values);
    }
    read.file.bakeMotion(read.file.sections().front().id, motion, read.scene.framesPerSecond);
    std::string one = read.file.write();
    // 40000 frames do not divide evenly by 7, so that run also covers shares of unequal size.
    for (unsigned threads : {2u, 7u}) {
      hostsim::StringSink several;
      read.file.write(several, threads);
      EXPECT_TRUE(several.text == one) << threads << " threads";
    }
  }
}

TEST(SceneFileBake, ABlockOfFewChannelsGetsPositionAndRotation) {
  const struct {
    const char *what, *text;
  } scenes[] = {
      {"v1",
       "LWSC\n1\n\nLoadObject box.lwo\nObjectMotion (unnamed)\n  3\n  1\n  1 2 3\n"
       "  0 0 0 0 0\nEndBehavior 1\n"},
      {"v2",
       "LWSC\n2\n\nLoadObject box.lwo\nObjectMotion (unnamed)\n  3\n  1\n  1 0 0 0 0 0\n"
       "  1\n  2 0 0 0 0 0\n  1\n  3 0 0 0 0 0\nPre/PostBehavior 1 1 1 1 1 1\n"},
      {"v3",
       "LWSC\n3\n\nLoadObjectLayer 1 box.lwo\nObjectMotion\nNumChannels 1\nChannel 0\n"
       "{ Envelope\n  1\n  Key 1 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\n"},
  };
  for (const auto &scene : scenes) {
    hostsim::SceneRead read = hostsim::readSceneText(scene.text);
    hostsim::BakedMotion motion;
    motion.frames = {0, 1};
    // Position stays at 1 2 3 and scale at 1 while the three angles change between the frames. The
    // angles are the channels these short blocks lack, so they are the ones read back below.
    motion.values = {{1, 2, 3, 0.5, 0.25, -0.5, 1, 1, 1}, {1, 2, 3, 0.75, 0.5, -0.25, 1, 1, 1}};
    ItemId box = read.file.sections().front().id;
    read.file.bakeMotion(box, motion, 30);
    hostsim::SceneRead back = hostsim::readSceneText(read.file.write());
    // Blocks of three channels or one grow to six. Scale is not among them, so a maintainer should
    // not expect nine here.
    EXPECT_EQ(back.file.sections().front().motionChannels, 6) << scene.what;
    for (size_t k = 0; k < motion.frames.size(); ++k) {
      for (int c = hostsim::CH_H; c <= hostsim::CH_B; ++c) {
        // Dividing by 30 matches the rate given to bakeMotion. The scene texts name no frame rate
        // of their own.
        EXPECT_NEAR(back.scene.items().front().channels[c].valueAt(motion.frames[k] / 30.0),
                    motion.values[k][c], 1e-15)
            << scene.what << " channel " << c;
      }
    }
  }
}

TEST(SceneFileBake, RefusesWhatCannotBeKeyed) {
  const double inf = std::numeric_limits<double>::infinity();
  const ItemId box = 0x10000000u, absent = 0x10000099u;
  // Each case breaks one rule and keeps the others, so the message tells which check refused it.
  // The pair 2, 2 shows that equal frames are refused too, not just falling ones.
  struct Case {
    const char *what;
    ItemId item;
    std::vector<int> frames;
    std::vector<double> xs;  // one X value per frame, the other channels 0
    double framesPerSecond;
    const char *fault;
  } cases[] = {
      {"short values", box, {1, 2}, {0}, 30, "baked motion needs one set of values per frame"},
      {"an item not in the file", absent, {1, 2}, {0, 0}, 30, "the item is not in the scene file"},
      {"a frame twice", box, {2, 2}, {0, 0}, 30, "baked frames must increase"},
      {"a value not finite", box, {1, 2}, {0, inf}, 30, "baked values must be finite"},
      {"no frame rate", box, {1, 2}, {0, 0}, 0, "frames per second must be above 0"},
  };
  for (const Case &c : cases) {
    // Read anew for each case, so that one case cannot affect the next.
    hostsim::SceneRead read = hostsim::readSceneFile(testing_support::testScene("move_x.lws"));
    const std::string before = read.file.write();
    hostsim::BakedMotion motion;
    motion.frames = c.frames;
    // The three scale channels are set to 1, and the remaining position and rotation channels to
    // 0.
    for (double x : c.xs) motion.values.push_back({x, 0, 0, 0, 0, 0, 1, 1, 1});
    try {
      read.file.bakeMotion(c.item, motion, c.framesPerSecond);
      // Reached only if nothing was thrown, which would otherwise go past the message check
      // unnoticed.
      ADD_FAILURE() << c.what << ": baked";
    } catch (const hostsim::Fault &fault) {
      EXPECT_STREQ(fault.what(), c.fault) << c.what;
    }
    // A refused bake must leave the file as it was, so bakeMotion has to finish its checks before
    // a change can show in the output.
    EXPECT_EQ(read.file.write(), before) << c.what;
  }
}

}  // namespace
