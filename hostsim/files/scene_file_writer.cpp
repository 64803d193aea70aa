// Writing scene files back: the lines read, with the edits made since (handler
// blocks replaced, removed or added, motion baked to keys) put in their place.
// Lines no edit touches keep their bytes and their own line ends. Baked keys
// are turned into text as they are written, straight into the output.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "hostsim/diagnostics.h"
#include "hostsim/files/scene_file.h"
#include "hostsim/io/ordered_text.h"
#include "hostsim/scene/angle_units.h"
#include "hostsim/text/number_text.h"

namespace hostsim {

namespace {

// Position and rotation: what a bake drives, so a baked block has them all.
constexpr int kBakedChannels = 6;
// Keys read from the baked motion and made into text as one piece, on a
// thread of its own when the file is written on several: about 700 KB of
// text in the v2 and later layouts.
constexpr size_t kKeysPerPiece = 16384;

// A stretch of the original lines, [first, end), and what stands there instead:
// `lines`, or the baked motion of `baked`; first == end inserts before line
// `first`.
struct Replacement {
  size_t first;
  size_t end;
  std::vector<std::string> lines;
  const ItemSection *baked = nullptr;
};

const char *motionKeyword(ItemKind kind) {
  switch (kind) {
    case ItemKind::Object:
      return "ObjectMotion";
    case ItemKind::Light:
      return "LightMotion";
    case ItemKind::Camera:
      return "CameraMotion";
    case ItemKind::Bone:
      return "BoneMotion";
  }
  return "ObjectMotion";
}

// Baked motion held in memory.
class MemoryKeys : public BakedKeys {
 public:
  explicit MemoryKeys(BakedMotion motion) : motion_(std::move(motion)) {}
  size_t count() const override { return motion_.frames.size(); }
  void read(int channel, size_t first, size_t n, int *frames, double *values) const override {
    for (size_t k = 0; k < n; ++k) {
      frames[k] = motion_.frames[first + k];
      values[k] = motion_.values[first + k][static_cast<size_t>(channel)];
    }
  }

 private:
  BakedMotion motion_;
};

// The time text of a frame, made once for every channel and item that has a
// key there: the last 65,536 frames asked about are kept.
class TimeTexts {
 public:
  std::string_view at(int frame, double framesPerSecond) {
    if (framesPerSecond != framesPerSecond_) {
      entries_.assign(kEntries, Entry());
      framesPerSecond_ = framesPerSecond;
    }
    Entry &entry = entries_[static_cast<uint32_t>(frame) & (kEntries - 1)];
    if (!entry.made || entry.frame != frame) {
      entry.frame = frame;
      entry.length =
          static_cast<uint8_t>(seventeenDigits(entry.text, frame / framesPerSecond) - entry.text);
      entry.made = true;
    }
    return {entry.text, entry.length};
  }

 private:
  static constexpr size_t kEntries = 1 << 16;
  struct Entry {
    int frame = 0;
    bool made = false;
    uint8_t length = 0;
    char text[kNumberTextSize];
  };
  std::vector<Entry> entries_;
  double framesPerSecond_ = 0;
};

// A channel's value as text, made again only when the value changes: a baked
// channel the module does not drive holds one value over every frame.
class ValueText {
 public:
  std::string_view of(double value) {
    if (length_ == 0 || std::memcmp(&value, &value_, sizeof value) != 0) {
      value_ = value;
      length_ = static_cast<size_t>(seventeenDigits(text_, value) - text_);
    }
    return {text_, length_};
  }

 private:
  double value_ = 0;
  size_t length_ = 0;
  char text_[kNumberTextSize];
};

// A line under construction, for lines made of many pieces.
class LineText {
 public:
  LineText &operator<<(std::string_view piece) {
    std::memcpy(end_, piece.data(), piece.size());
    end_ += piece.size();
    return *this;
  }
  LineText &whole(long long value) {
    end_ = std::to_chars(end_, end_ + kNumberTextSize, value).ptr;
    return *this;
  }
  std::string_view text() const { return {text_, static_cast<size_t>(end_ - text_)}; }
  void clear() { end_ = text_; }

 private:
  // The longest line: v1's key line of nine values.
  char text_[ITEM_CHANNEL_COUNT * (kNumberTextSize + 1) + 16];
  char *end_ = text_;
};

// Whole lines to a sink through a buffer of its own: what a piece of keys writes.
class EndedLines {
 public:
  EndedLines(TextSink &out, std::string_view lineEnd) : out_(out), lineEnd_(lineEnd) {}
  void put(std::string_view line) {
    if (used_ + line.size() + lineEnd_.size() > sizeof buffer_) flush();
    std::memcpy(buffer_ + used_, line.data(), line.size());
    used_ += line.size();
    std::memcpy(buffer_ + used_, lineEnd_.data(), lineEnd_.size());
    used_ += lineEnd_.size();
  }
  void flush() {
    out_.write(buffer_, used_);
    used_ = 0;
  }

 private:
  TextSink &out_;
  std::string_view lineEnd_;
  char buffer_[64 * 1024];
  size_t used_ = 0;
};

// A value as the file holds it: the v1 and v2 layouts store angles in degrees.
double inFile(int version, int channel, double value) {
  return version <= 2 && channel >= CH_H && channel <= CH_B ? value * kDegreesPerRadian : value;
}

// What a thread making pieces of keys keeps from one to the next: the keys
// read, and the times it has made text of, for every channel and item after.
struct KeyPieceRoom {
  std::vector<int> frames;
  std::vector<double> values;
  TimeTexts times;
};
thread_local KeyPieceRoom keyPieceRoom;

// Keys [first, first + n) of `channel` in the v2 and later layouts: a line
// per key of its value, its time and its shape.
void writeChannelKeys(TextSink &sink, std::string_view lineEnd, int version, const BakedKeys &keys,
                      int channel, size_t first, size_t n, double framesPerSecond) {
  std::vector<int> &frames = keyPieceRoom.frames;
  std::vector<double> &values = keyPieceRoom.values;
  TimeTexts &times = keyPieceRoom.times;
  frames.resize(n);
  values.resize(n);
  keys.read(channel, first, n, frames.data(), values.data());
  EndedLines out(sink, lineEnd);
  ValueText value;
  LineText line;
  for (size_t k = 0; k < n; ++k) {
    line.clear();
    line << (version == 2 ? "  " : "  Key ") << value.of(inFile(version, channel, values[k])) << " "
         << times.at(frames[k], framesPerSecond);
    line << (version == 2 ? " 2 0 0 0" : " 3 0 0 0 0 0 0");
    out.put(line.text());
  }
  out.flush();
}

// Keys [first, first + n) in the v1 layout: per key a line of every channel's
// value, then its frame, flagged linear.
void writeFirstLayoutKeys(TextSink &sink, std::string_view lineEnd, const BakedKeys &keys,
                          int channels, size_t first, size_t n) {
  std::vector<int> &frames = keyPieceRoom.frames;
  std::vector<double> &values = keyPieceRoom.values;
  frames.resize(n);
  values.resize(n * static_cast<size_t>(channels));
  for (int c = 0; c < channels; ++c) {
    keys.read(c, first, n, frames.data(), values.data() + static_cast<size_t>(c) * n);
  }
  EndedLines out(sink, lineEnd);
  std::array<ValueText, ITEM_CHANNEL_COUNT> perChannel;
  LineText line;
  for (size_t k = 0; k < n; ++k) {
    line.clear();
    line << " ";
    for (int c = 0; c < channels; ++c) {
      line << " "
           << perChannel[static_cast<size_t>(c)].of(
                  inFile(1, c, values[static_cast<size_t>(c) * n + k]));
    }
    out.put(line.text());
    line.clear();
    out.put(((line << "  ").whole(frames[k]) << " 1 0 0 0").text());
  }
  out.flush();
}

}  // namespace

// Lines to the output through a buffer of its own, so a line costs a copy.
// Baked keys go as pieces of their own, which the output may make on other
// threads (hostsim/io/ordered_text.h).
class SceneFile::LineWriter {
 public:
  LineWriter(OrderedText &out, const std::string &lineEnd, const SceneLines::TextReader *read)
      : out_(out), lineEnd_(lineEnd), read_(read) {}
  ~LineWriter() = default;
  LineWriter(const LineWriter &) = delete;
  LineWriter &operator=(const LineWriter &) = delete;

  // Writes `line` and `end`; a line before it left without an end (the file's
  // last, when edits follow it) gets the file's.
  void put(std::string_view line, std::string_view end) {
    closeOpenLine();
    append(line);
    append(end);
    open_ = end.empty();
  }
  // A line with the file's own end, or none when it ends the file.
  void put(std::string_view line, bool endsFile = false) {
    put(line, endsFile ? std::string_view() : std::string_view(lineEnd_));
  }
  // Lines read, [first, last), as they stand in the text, their own ends
  // included: only the file's last line can lack one. The text read stays
  // where it is while the file is written.
  void putRead(const SceneLines &lines, size_t first, size_t last) {
    if (first >= last) return;
    closeOpenLine();
    if (!lines.whole() && read_ != nullptr) {
      // The lines given back come again from the text first read, in pieces.
      lines.copyRead(first, last, *read_, [this](std::string_view piece) { append(piece); });
      open_ = last == lines.size() && !lines.endsWithLineEnd(*read_);
      return;
    }
    std::string_view span = lines.span(first, last);
    if (span.size() > sizeof buffer_) {
      flush();
      out_.addView(span);
    } else {
      append(span);
    }
    open_ = lines.end(last - 1).empty();
  }
  // Lines that `make` writes, every one with its end, made on any thread.
  void putMade(OrderedText::Make make) {
    closeOpenLine();
    flush();
    out_.add(std::move(make));
  }
  void flush() {
    if (used_ > 0) out_.add(std::string_view(buffer_, used_));
    used_ = 0;
  }

 private:
  void closeOpenLine() {
    if (open_) append(lineEnd_);
    open_ = false;
  }
  void append(std::string_view text) {
    // An empty view may carry no address at all, which memcpy must not see.
    if (text.empty()) return;
    if (used_ + text.size() > sizeof buffer_) {
      flush();
      if (text.size() > sizeof buffer_) {
        out_.add(text);
        return;
      }
    }
    std::memcpy(buffer_ + used_, text.data(), text.size());
    used_ += text.size();
  }

  OrderedText &out_;
  const std::string &lineEnd_;
  const SceneLines::TextReader *read_;  // null: the lines are all kept
  bool open_ = false;                   // the last line written has no line end yet
  char buffer_[64 * 1024];
  size_t used_ = 0;
};

const ItemSection *SceneFile::section(ItemId item) const {
  for (const ItemSection &section : sections_) {
    if (section.id == item) return &section;
  }
  return nullptr;
}

void SceneFile::setHandlerLines(size_t block, std::vector<std::string> lines) {
  // Unchanged lines leave the block's bytes alone, line ends and all.
  HandlerBlock &edited = blocks_.at(block);
  if (edited.lines == lines) return;
  if (added_[block]) {
    edited.lines = std::move(lines);
    return;
  }
  if (!linesRead_[block]) linesRead_[block] = std::move(edited.lines);
  edited.lines = std::move(lines);
  // Lines set back to those read leave the block's bytes as read.
  edited_[block] = edited.slot != slotRead_[block] || edited.lines != *linesRead_[block];
}

bool HandlerBlockEdits::writesSameAs(const HandlerBlockEdits &other) const {
  if (blocks.size() != other.blocks.size()) return false;
  for (size_t b = 0; b < blocks.size(); ++b) {
    if (removed[b] != other.removed[b] || added[b] != other.added[b]) return false;
    if (removed[b]) continue;
    const HandlerBlock &mine = blocks[b], &theirs = other.blocks[b];
    if (edited[b] != other.edited[b] || mine.slot != theirs.slot || mine.lines != theirs.lines ||
        mine.serverName != theirs.serverName || (added[b] && insertAt[b] != other.insertAt[b])) {
      return false;
    }
  }
  return true;
}

HandlerBlockEdits SceneFile::handlerBlockEdits() const {
  return {blocks_, blockEnd_, insertAt_, removed_, edited_, added_, slotRead_};
}

void SceneFile::restoreHandlerBlockEdits(HandlerBlockEdits edits) {
  blocks_ = std::move(edits.blocks);
  blockEnd_ = std::move(edits.blockEnd);
  insertAt_ = std::move(edits.insertAt);
  removed_ = std::move(edits.removed);
  edited_ = std::move(edits.edited);
  added_ = std::move(edits.added);
  slotRead_ = std::move(edits.slotRead);
  // Blocks added since the edits were taken are gone with them.
  linesRead_.resize(blocks_.size());
}

void SceneFile::removeHandlerBlock(size_t block) {
  HandlerBlock &removed = blocks_.at(block);
  removed_[block] = true;
  // Slots count the item's motion handlers from 1: the later ones move down.
  int slot = 1;
  for (size_t b = 0; b < blocks_.size(); ++b) {
    if (blocks_[b].item != removed.item || removed_[b]) continue;
    if (blocks_[b].slot != slot) {
      blocks_[b].slot = slot;
      edited_[b] = true;
    }
    ++slot;
  }
}

size_t SceneFile::addHandlerBlock(ItemId item, const std::string &serverName,
                                  std::vector<std::string> lines) {
  const ItemSection *where = section(item);
  if (where == nullptr) return SIZE_MAX;
  size_t insertAt = where->hasMotion ? where->motionEnd : where->firstLine + 1;
  int slot = 1;
  for (size_t b = 0; b < blocks_.size(); ++b) {
    if (blocks_[b].item != item || removed_[b]) continue;
    ++slot;
    insertAt = added_[b] ? insertAt_[b] : blockEnd_[b];
  }
  HandlerBlock block;
  block.item = item;
  block.serverName = serverName;
  block.slot = slot;
  block.lines = std::move(lines);
  blocks_.push_back(std::move(block));
  blockEnd_.push_back(insertAt);
  removed_.push_back(false);
  edited_.push_back(true);
  added_.push_back(true);
  insertAt_.push_back(insertAt);
  slotRead_.push_back(slot);
  linesRead_.emplace_back();
  return blocks_.size() - 1;
}

void SceneFile::bakeMotion(ItemId item, const BakedMotion &motion, double framesPerSecond) {
  if (motion.frames.size() != motion.values.size()) {
    throw Fault("baked motion needs one set of values per frame");
  }
  if (!std::is_sorted(motion.frames.begin(), motion.frames.end()) ||
      std::adjacent_find(motion.frames.begin(), motion.frames.end()) != motion.frames.end()) {
    throw Fault("baked frames must increase");
  }
  for (const auto &values : motion.values) {
    for (int c = 0; c < ITEM_CHANNEL_COUNT; ++c) {
      double v = values[static_cast<size_t>(c)];
      if (!std::isfinite(v) || !std::isfinite(inFile(version_, c, v))) {
        throw Fault("baked values must be finite");
      }
    }
  }
  bakeMotion(item, std::make_shared<MemoryKeys>(motion), framesPerSecond);
}

void SceneFile::bakeMotion(ItemId item, std::shared_ptr<const BakedKeys> keys,
                           double framesPerSecond) {
  const ItemSection *where = section(item);
  if (where == nullptr) throw Fault("the item is not in the scene file");
  if (!(framesPerSecond > 0)) throw Fault("frames per second must be above 0");
  baked_[static_cast<size_t>(where - sections_.data())] = {std::move(keys), framesPerSecond};
}

void SceneFile::writeMotion(LineWriter &out, const ItemSection &section, const BakedSection &baked,
                            bool endsFile) const {
  const BakedKeys *keys = baked.keys.get();
  int channels = section.hasMotion ? std::max(section.motionChannels, kBakedChannels)
                 : section.kind == ItemKind::Camera && version_ >= 2 ? kBakedChannels
                                                                     : ITEM_CHANNEL_COUNT;
  // The block's own first line stays (v1 and v2 carry a label on it).
  if (section.hasMotion) {
    out.put(lines_[section.motionFirst]);
  } else {
    out.put(std::string(motionKeyword(section.kind)) + (version_ <= 2 ? " (unnamed)" : ""));
  }
  size_t count = keys->count();
  LineText line;
  const std::string &end = lineEnd_;
  if (version_ == 1) {
    // One line of every channel's value per key, then its frame, flagged linear.
    out.put((line << "  ").whole(channels).text());
    line.clear();
    out.put((line << "  ").whole(static_cast<long long>(count)).text());
    for (size_t first = 0; first < count; first += kKeysPerPiece) {
      size_t n = std::min(kKeysPerPiece, count - first);
      out.putMade([keys, channels, first, n, &end](TextSink &sink) {
        writeFirstLayoutKeys(sink, end, *keys, channels, first, n);
      });
    }
    out.put("EndBehavior 1", endsFile);
    return;
  }
  if (version_ == 2) {
    // v2 keys carry no shape of their own: they are TCB, through every frame.
    out.put((line << "  ").whole(channels).text());
  } else {
    line.clear();
    out.put((line << "NumChannels ").whole(channels).text());
  }
  for (int c = 0; c < channels; ++c) {
    if (version_ >= 3) {
      line.clear();
      out.put((line << "Channel ").whole(c).text());
      out.put("{ Envelope");
    }
    line.clear();
    out.put((line << "  ").whole(static_cast<long long>(count)).text());
    for (size_t first = 0; first < count; first += kKeysPerPiece) {
      size_t n = std::min(kKeysPerPiece, count - first);
      out.putMade([keys, c, first, n, &end, version = version_,
                   framesPerSecond = baked.framesPerSecond](TextSink &sink) {
        writeChannelKeys(sink, end, version, *keys, c, first, n, framesPerSecond);
      });
    }
    if (version_ >= 3) {
      out.put("  Behaviors 1 1");
      out.put("}", endsFile && c + 1 == channels);
    }
  }
  if (version_ == 2) {
    std::string behaviors = "Pre/PostBehavior";
    for (int c = 0; c < channels; ++c) behaviors += " 1 1";
    out.put(behaviors, endsFile);
  }
}

void SceneFile::write(TextSink &sink, unsigned threads) const {
  writeWith(sink, threads, nullptr);
}

void SceneFile::write(TextSink &sink, const SceneLines::TextReader &read) const {
  writeWith(sink, 1, &read);
}

void SceneFile::writeWith(TextSink &sink, unsigned threads,
                          const SceneLines::TextReader *read) const {
  std::vector<Replacement> edits;
  for (size_t s = 0; s < sections_.size(); ++s) {
    if (!baked_[s].keys) continue;
    const ItemSection &section = sections_[s];
    if (section.hasMotion) {
      edits.push_back({section.motionFirst, section.motionEnd, {}, &section});
    } else {
      edits.push_back({section.firstLine + 1, section.firstLine + 1, {}, &section});
    }
  }
  for (size_t b = 0; b < blocks_.size(); ++b) {
    const HandlerBlock &block = blocks_[b];
    if (added_[b]) {
      if (removed_[b]) continue;
      std::vector<std::string> lines;
      lines.push_back("Plugin " CLASS_ITEM_MOTION_HANDLER " " + std::to_string(block.slot) + " " +
                      block.serverName);
      lines.insert(lines.end(), block.lines.begin(), block.lines.end());
      lines.push_back("EndPlugin");
      edits.push_back({insertAt_[b], insertAt_[b], std::move(lines)});
    } else if (removed_[b]) {
      edits.push_back({block.pluginLine, blockEnd_[b], {}});
    } else if (edited_[b]) {
      std::vector<std::string> lines;
      lines.push_back(block.slot == slotRead_[b]
                          ? std::string(lines_[block.pluginLine])
                          : "Plugin " CLASS_ITEM_MOTION_HANDLER " " + std::to_string(block.slot) +
                                " " + block.serverName);
      lines.insert(lines.end(), block.lines.begin(), block.lines.end());
      // The EndPlugin line and a PluginEnabled after it stay as they were.
      for (size_t i = block.endLine; i < blockEnd_[b]; ++i) lines.emplace_back(lines_[i]);
      edits.push_back({block.pluginLine, blockEnd_[b], std::move(lines)});
    }
  }
  // In line order; insertions before the replacement that starts where they
  // stand, and in the order they were made.
  std::stable_sort(edits.begin(), edits.end(), [](const Replacement &a, const Replacement &b) {
    if (a.first != b.first) return a.first < b.first;
    return (a.first == a.end) > (b.first == b.end);
  });

  if (read != nullptr && !lines_.whole()) {
    // Every stretch written as read must begin and end where the text first
    // read can be found, before anything is written.
    size_t next = 0;
    for (const Replacement &edit : edits) {
      if (edit.baked != nullptr || !lines_.placesLine(std::min(edit.first, lines_.size())) ||
          !lines_.placesLine(std::max(next, edit.end))) {
        throw std::logic_error("edits where the lines given back cannot be placed");
      }
      next = std::max(next, edit.end);
    }
  }
  const bool lastLineOpen = !lines_.empty() && (read != nullptr && !lines_.whole()
                                                    ? !lines_.endsWithLineEnd(*read)
                                                    : lines_.end(lines_.size() - 1).empty());
  OrderedText text(sink, threads);
  LineWriter out(text, lineEnd_, read);
  size_t next = 0;
  for (const Replacement &edit : edits) {
    size_t upTo = std::min(edit.first, lines_.size());
    out.putRead(lines_, next, upTo);
    next = std::max(next, upTo);
    // The file's last line keeps having no end when an edit replaced it.
    bool endsFile = edit.end >= lines_.size() && edit.end > edit.first && lastLineOpen;
    if (edit.baked != nullptr) {
      writeMotion(out, *edit.baked, baked_[static_cast<size_t>(edit.baked - sections_.data())],
                  endsFile);
    }
    for (size_t i = 0; i < edit.lines.size(); ++i) {
      out.put(edit.lines[i], endsFile && i + 1 == edit.lines.size());
    }
    next = std::max(next, edit.end);
  }
  out.putRead(lines_, next, lines_.size());
  out.flush();
  text.finish();
}

std::string SceneFile::write() const {
  StringSink text;
  write(text);
  return std::move(text.text);
}

}  // namespace hostsim
