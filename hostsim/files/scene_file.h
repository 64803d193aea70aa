// Scene files in the host's text format, versions 1 to 5: read into a Scene,
// and kept line for line so that writing back changes only what was edited
// (handler blocks, baked motion) and every other byte stays as it was.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/files/scene_file_lines.h"
#include "hostsim/io/text_sink.h"
#include "hostsim/scene/scene.h"

namespace hostsim {

// The lines between `Plugin ItemMotionHandler <slot> <server>` and `EndPlugin`
// in an item's section.
struct HandlerBlock {
  ItemId item = 0;
  std::string serverName;
  int slot = 0;                    // the number on the Plugin line
  size_t pluginLine = 0;           // 0-based index of the Plugin line
  size_t endLine = 0;              // index of its EndPlugin line
  std::vector<std::string> lines;  // as read or last set, leading spaces kept, no line ends
};

// Where an item stands in the file.
struct ItemSection {
  ItemId id = 0;
  ItemKind kind = ItemKind::Object;
  size_t firstLine = 0;  // the creating line
  size_t endLine = 0;    // one past the section's last line
  bool hasMotion = false;
  size_t motionFirst = 0;  // the motion block, [motionFirst, motionEnd)
  size_t motionEnd = 0;
  int motionChannels = 0;  // channel count the block declares
};

// Frame settings the Scene model does not hold.
struct SceneFrames {
  int previewFirstFrame = 0;
  int previewLastFrame = 0;
  int previewFrameStep = 1;
  int currentFrame = 0;
};

// Keys to put in place of an item's motion block, one linear key per frame,
// read channel by channel while the file is written, so that a long bake
// need not sit in memory as text. A file written on several threads reads
// keys from all of them at once.
class BakedKeys {
 public:
  virtual ~BakedKeys() = default;
  // Keys in every channel; their frames increase.
  virtual size_t count() const = 0;
  // The frames and values (angles in radians) of keys [first, first + n) of
  // `channel`, 0 to ITEM_CHANNEL_COUNT - 1.
  virtual void read(int channel, size_t first, size_t n, int *frames, double *values) const = 0;
};

// Baked keys held in memory.
struct BakedMotion {
  std::vector<int> frames;                                     // ascending
  std::vector<std::array<double, ITEM_CHANNEL_COUNT>> values;  // per frame; angles in radians
};

// The handler blocks of a scene file with every edit made to them (lines
// replaced, blocks removed or added): taken to go back to later in the same
// file, and compared to tell whether two such states write the same text.
struct HandlerBlockEdits {
  std::vector<HandlerBlock> blocks;
  std::vector<size_t> blockEnd, insertAt;
  std::vector<bool> removed, edited, added;
  std::vector<int> slotRead;

  // Whether the file writes the same text with `other` as with these.
  bool writesSameAs(const HandlerBlockEdits &other) const;
};

class SceneFile {
 public:
  int version() const { return version_; }
  const SceneFrames &frames() const { return frames_; }
  const std::vector<ItemSection> &sections() const { return sections_; }
  const ItemSection *section(ItemId item) const;
  // Every motion handler block in file order, those added since included.
  const std::vector<HandlerBlock> &handlerBlocks() const { return blocks_; }
  // The file's lines (without their ends), views into the text read.
  const SceneLines &lines() const { return lines_; }
  // "\r\n" when the file's first line ends so, else "\n": the end of new lines.
  const std::string &lineEnd() const { return lineEnd_; }

  // Edits, applied by write(); the lines read stay as they are. `block` is an
  // index into handlerBlocks().
  // Replaces the lines of handler block `block`; the same lines change
  // nothing, and the lines it was read with write its bytes as read again.
  void setHandlerLines(size_t block, std::vector<std::string> lines);
  // Drops handler block `block` (and its `PluginEnabled` line); later motion
  // handler blocks of the item are numbered down to close the gap.
  void removeHandlerBlock(size_t block);
  bool isRemoved(size_t block) const { return removed_.at(block); }
  // A new block for `item`, after its last motion handler block, else after
  // its motion block; returns its index, or SIZE_MAX for an item not in the file.
  size_t addHandlerBlock(ItemId item, const std::string &serverName,
                         std::vector<std::string> lines);
  // Replaces the item's motion block (or, lacking one, adds one after its
  // creating line) by linear keys at the given frames, held constant outside
  // them, in the file's own layout: v2 keys have no shape of their own, so
  // there they are TCB keys through the same values. The block keeps the
  // channels it declares, and has at least position and rotation, which a
  // bake drives. Throws a Fault for an item not in the file, frames and
  // values that do not pair up, frames that do not increase, or values that
  // are not finite; the file is then as it was.
  void bakeMotion(ItemId item, const BakedMotion &motion, double framesPerSecond);
  // The same for keys read as the file is written: `keys` must live until
  // then, with increasing frames and finite values, also in degrees for the
  // v1 and v2 layouts, which store angles so.
  void bakeMotion(ItemId item, std::shared_ptr<const BakedKeys> keys, double framesPerSecond);

  // The handler blocks with the edits made to them so far, and the same put
  // back: only edits taken from this file, whose lines stay as they are.
  HandlerBlockEdits handlerBlockEdits() const;
  void restoreHandlerBlockEdits(HandlerBlockEdits edits);

  // For a file read for its keys alone: its text read again, which must be
  // the text first read, so that the file can be written. Throws a Fault for
  // any other text, the file then as it was.
  void retakeText(std::string text);
  // After retakeText(): the lines the read gave back, given back again, once
  // the file is written; write() then throws std::logic_error again.
  void releaseTextAgain();

  // The file's text with the edits applied; unedited, the text read. With
  // `threads` above 1 the baked keys' text is made on that many threads: the
  // same text, sooner. Baked keys are then read from those threads.
  void write(TextSink &out, unsigned threads = 1) const;
  std::string write() const;
  // The same for a file read for its keys alone, the lines it gave back read
  // again through `read` from the text first read, a piece at a time. Throws
  // std::logic_error, writing nothing, where an edit's lines cannot be
  // placed in that text (baked motion): retakeText() first then.
  void write(TextSink &out, const SceneLines::TextReader &read) const;

 private:
  friend class SceneFileReader;
  class LineWriter;

  struct BakedSection {
    std::shared_ptr<const BakedKeys> keys;  // null: the section is as read
    double framesPerSecond = 0;
  };
  void writeMotion(LineWriter &out, const ItemSection &section, const BakedSection &baked,
                   bool endsFile) const;
  void writeWith(TextSink &out, unsigned threads, const SceneLines::TextReader *read) const;

  int version_ = 0;
  SceneFrames frames_;
  SceneLines lines_;
  std::string lineEnd_ = "\n";
  std::vector<ItemSection> sections_;
  std::vector<HandlerBlock> blocks_;
  std::vector<size_t> blockEnd_;  // one past the block's last line (PluginEnabled included)
  std::vector<bool> removed_;
  std::vector<bool> edited_;
  std::vector<bool> added_;
  std::vector<size_t> insertAt_;  // added blocks: the line they go before
  std::vector<int> slotRead_;     // the slot each block had in the file
  // The lines a block read from the file had before its first edit.
  std::vector<std::optional<std::vector<std::string>>> linesRead_;
  std::vector<BakedSection> baked_;  // per section
};

// What a read keeps of the file's text besides the scene it builds.
enum class TextKept {
  All,  // every line: the file can be written back
  // The lines outside motion and handler blocks, for the settings a command
  // reads from them (a camera's zoom, a bone's rest length): a command that
  // never writes the file back needs the keys, not the lines that held them.
  // The file's write() then throws std::logic_error.
  Settings,
};

// What reading a scene gives: the scene and its file.
struct SceneRead {
  Scene scene;
  SceneFile file;
};

// Reads a scene file's text, which the SceneFile keeps (pass it with std::move
// where the caller has no more use for it). A malformed file throws one Fault,
// placed at the line at fault ("line 12"), or at none when the fault is the
// file's as a whole; nothing else leaves it, whatever the input.
SceneRead readSceneText(std::string text, TextKept kept = TextKept::All);
// Longest line the reader takes, line end excluded: far beyond any line the
// host writes, small enough that a runaway binary file fails at once.
constexpr size_t SCENE_MAX_LINE = 64 * 1024;
// Most the reader takes from a pipe or a device, which may never end: far
// beyond a scene of keyed motion. A regular file's size is known, and it is
// read whole whatever it is (a scene bake wrote may be larger), so far as it
// fits in memory.
constexpr size_t SCENE_MAX_FILE = 256u << 20;

// Reads the file at `path` (in binary, so line ends stay as written); a pipe or
// device giving more than `limit`, a directory or a regular file larger than
// memory is an error.
// Faults are placed at the path: "PATH: line 12: why".
SceneRead readSceneFile(const std::string &path, size_t limit = SCENE_MAX_FILE,
                        TextKept kept = TextKept::All);

}  // namespace hostsim
