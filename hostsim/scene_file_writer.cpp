// Writing scene files back: the lines read, with the edits made since (handler
// blocks replaced, removed or added, motion baked to keys) put in their place.
// Lines no edit touches keep their bytes and their own line ends.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "hostsim/scene_file.h"
#include "hostsim/angle_units.h"

namespace hostsim {

namespace {


// Shortest text that reads back as the same double, as the host writes keys.
std::string exact(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// A stretch of the original lines, [first, end), and what stands there instead;
// first == end inserts before line `first`.
struct Replacement {
  size_t first;
  size_t end;
  std::vector<std::string> lines;
};

const char *motionKeyword(ItemKind kind) {
  switch (kind) {
    case ItemKind::Object: return "ObjectMotion";
    case ItemKind::Light: return "LightMotion";
    case ItemKind::Camera: return "CameraMotion";
    case ItemKind::Bone: return "BoneMotion";
  }
  return "ObjectMotion";
}

}  // namespace

const ItemSection *SceneFile::section(ItemId item) const {
  for (const ItemSection &section : sections_) {
    if (section.id == item) return &section;
  }
  return nullptr;
}

void SceneFile::setHandlerLines(size_t block, std::vector<std::string> lines) {
  // Unchanged lines leave the block's bytes alone, line ends and all.
  if (blocks_.at(block).lines == lines) return;
  blocks_[block].lines = std::move(lines);
  edited_[block] = true;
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
  return blocks_.size() - 1;
}

bool SceneFile::bakeMotion(ItemId item, const BakedMotion &motion, double framesPerSecond,
                           std::string &error) {
  const ItemSection *where = section(item);
  if (where == nullptr) {
    error = "the item is not in the scene file";
    return false;
  }
  if (motion.frames.size() != motion.values.size()) {
    error = "baked motion needs one set of values per frame";
    return false;
  }
  if (!std::is_sorted(motion.frames.begin(), motion.frames.end()) ||
      std::adjacent_find(motion.frames.begin(), motion.frames.end()) != motion.frames.end()) {
    error = "baked frames must increase";
    return false;
  }
  if (!(framesPerSecond > 0)) {
    error = "frames per second must be above 0";
    return false;
  }
  baked_[static_cast<size_t>(where - sections_.data())] =
      motionLines(*where, motion, framesPerSecond);
  return true;
}

std::vector<std::string> SceneFile::motionLines(const ItemSection &section,
                                                const BakedMotion &motion,
                                                double framesPerSecond) const {
  std::vector<std::string> out;
  int channels = section.hasMotion ? section.motionChannels
                 : section.kind == ItemKind::Camera && version_ >= 2 ? 6
                                                                     : ITEM_CHANNEL_COUNT;
  // The block's own first line stays (v1 and v2 carry a label on it).
  out.push_back(section.hasMotion ? std::string(lines_[section.motionFirst])
                                  : std::string(motionKeyword(section.kind)) +
                                        (version_ <= 2 ? " (unnamed)" : ""));
  size_t keys = motion.frames.size();
  auto value = [&](size_t k, int c) {
    double v = motion.values[k][static_cast<size_t>(c)];
    return version_ <= 2 && c >= CH_H && c <= CH_B ? v * kDegreesPerRadian : v;
  };
  if (version_ == 1) {
    // One line of every channel's value per key, then its frame, flagged linear.
    out.push_back("  " + std::to_string(channels));
    out.push_back("  " + std::to_string(keys));
    for (size_t k = 0; k < keys; ++k) {
      std::string line = " ";
      for (int c = 0; c < channels; ++c) line += " " + exact(value(k, c));
      out.push_back(line);
      out.push_back("  " + std::to_string(motion.frames[k]) + " 1 0 0 0");
    }
    out.push_back("EndBehavior 1");
  } else if (version_ == 2) {
    // v2 keys carry no shape of their own: they are TCB, through every frame.
    out.push_back("  " + std::to_string(channels));
    for (int c = 0; c < channels; ++c) {
      out.push_back("  " + std::to_string(keys));
      for (size_t k = 0; k < keys; ++k) {
        out.push_back("  " + exact(value(k, c)) + " " + exact(motion.frames[k] / framesPerSecond) +
                      " 2 0 0 0");
      }
    }
    std::string behaviors = "Pre/PostBehavior";
    for (int c = 0; c < channels; ++c) behaviors += " 1 1";
    out.push_back(behaviors);
  } else {
    out.push_back("NumChannels " + std::to_string(channels));
    for (int c = 0; c < channels; ++c) {
      out.push_back("Channel " + std::to_string(c));
      out.push_back("{ Envelope");
      out.push_back("  " + std::to_string(keys));
      for (size_t k = 0; k < keys; ++k) {
        out.push_back("  Key " + exact(value(k, c)) + " " +
                      exact(motion.frames[k] / framesPerSecond) + " 3 0 0 0 0 0 0");
      }
      out.push_back("  Behaviors 1 1");
      out.push_back("}");
    }
  }
  return out;
}

std::string SceneFile::write() const {
  std::vector<Replacement> edits;
  for (size_t s = 0; s < sections_.size(); ++s) {
    if (baked_[s].empty()) continue;
    const ItemSection &section = sections_[s];
    if (section.hasMotion) {
      edits.push_back({section.motionFirst, section.motionEnd, baked_[s]});
    } else {
      edits.push_back({section.firstLine + 1, section.firstLine + 1, baked_[s]});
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

  std::string out;
  out.reserve(lines_.span(0, lines_.size()).size());
  bool open = false;  // the last line written has no line end yet
  auto put = [&](const std::string &line, const std::string &end) {
    if (open) out += lineEnd_;
    out += line;
    out += end;
    open = end.empty();
  };
  // Lines read, [first, last), as they stand in the text: only the file's
  // last line can lack an end.
  auto putRead = [&](size_t first, size_t last) {
    if (first >= last) return;
    if (open) out += lineEnd_;
    out += lines_.span(first, last);
    open = lines_.end(last - 1).empty();
  };
  size_t next = 0;
  for (const Replacement &edit : edits) {
    size_t upTo = std::min(edit.first, lines_.size());
    putRead(next, upTo);
    next = std::max(next, upTo);
    // The file's last line keeps having no end when an edit replaced it.
    bool endsFile = edit.end >= lines_.size() && edit.end > edit.first && !lines_.empty() &&
                    lines_.end(lines_.size() - 1).empty();
    for (size_t i = 0; i < edit.lines.size(); ++i) {
      bool lastOfFile = endsFile && i + 1 == edit.lines.size();
      put(edit.lines[i], lastOfFile ? std::string() : lineEnd_);
    }
    next = std::max(next, edit.end);
  }
  putRead(next, lines_.size());
  return out;
}

}  // namespace hostsim
