/*
 * Turns the result of reading a scene into plain text, so that two reads can be compared as
 * strings or by a short hash. The dump covers the scene's items and keys, then the file's sections
 * and handler blocks, then the file as written back unchanged and after sample edits. Reading
 * errors can be captured as a fault, as its message or as an error line in place of the dump.
 * Changing the order or wording of any part changes the dump and its hash.
 */
#include "tests/support/scene_read_dump.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace testing_support {

namespace {

// Prints the bit pattern so that no rounding hides a difference: 1.0 gives 3ff0000000000000, and
// -0.0 gives 8000000000000000 where 0.0 gives zeros. The buffer holds the 16 digits and the
// terminator.
std::string bits(double value) {
  uint64_t raw = 0;
  std::memcpy(&raw, &value, sizeof raw);
  char text[24];
  std::snprintf(text, sizeof text, "%016" PRIx64, raw);
  return text;
}

void dumpScene(const hostsim::Scene &scene, std::string &out) {
  out += "fps " + bits(scene.framesPerSecond) + " frames " + std::to_string(scene.firstFrame) +
         " " + std::to_string(scene.lastFrame) + " " + std::to_string(scene.frameStep) + "\n";
  for (const hostsim::Item &item : scene.items()) {
    // Brackets around the name make leading and trailing blanks visible in the dump.
    out += "item " + std::to_string(item.id) + " kind " +
           std::to_string(static_cast<int>(item.kind)) + " name [" + item.name + "] parent " +
           std::to_string(item.parent) + " boneObject " + std::to_string(item.boneObject) +
           " pivot " + bits(item.pivot[0]) + " " + bits(item.pivot[1]) + " " + bits(item.pivot[2]) +
           " handlers " + std::to_string(item.handlers.size()) + "\n";
    for (const hostsim::Envelope &channel : item.channels) {
      out += " channel " + std::to_string(channel.pre) + " " + std::to_string(channel.post) + "\n";
      for (const hostsim::Key &key : channel.keys) {
        out +=
            "  key " + bits(key.time_s) + " " + bits(key.value) + " " + std::to_string(key.shape);
        for (double p : key.p) out += " " + bits(p);
        out += "\n";
      }
    }
  }
}

void dumpFile(const hostsim::SceneFile &file, std::string &out) {
  const hostsim::SceneFrames &frames = file.frames();
  // The line end is shown by its length, 2 for CRLF and 1 for LF, since the characters themselves
  // would break up the line.
  out += "version " + std::to_string(file.version()) + " preview " +
         std::to_string(frames.previewFirstFrame) + " " + std::to_string(frames.previewLastFrame) +
         " " + std::to_string(frames.previewFrameStep) + " current " +
         std::to_string(frames.currentFrame) + " lineEnd " + std::to_string(file.lineEnd().size()) +
         "\n";
  for (const hostsim::ItemSection &s : file.sections()) {
    out += "section " + std::to_string(s.id) + " " + std::to_string(static_cast<int>(s.kind)) +
           " " + std::to_string(s.firstLine) + " " + std::to_string(s.endLine) + " motion " +
           std::to_string(s.hasMotion) + " " + std::to_string(s.motionFirst) + " " +
           std::to_string(s.motionEnd) + " " + std::to_string(s.motionChannels) + "\n";
  }
  for (const hostsim::HandlerBlock &b : file.handlerBlocks()) {
    out += "block " + std::to_string(b.item) + " [" + b.serverName + "] " + std::to_string(b.slot) +
           " " + std::to_string(b.pluginLine) + " " + std::to_string(b.endLine) + "\n";
    for (const std::string &line : b.lines) out += " [" + line + "]\n";
  }
}

// The file written back after one edit of each kind, each on its own copy.
void dumpEdits(const hostsim::SceneFile &file, const hostsim::Scene &scene, std::string &out) {
  out += "written\n" + file.write() + "\nend written\n";
  // The edits below use the first and last section, which exist only in a non-empty list.
  if (!file.sections().empty()) {
    hostsim::SceneFile baked = file;
    hostsim::BakedMotion motion;
    motion.frames = {0, 2};
    // One row of channel values for each of the two frames.
    motion.values.resize(2);
    for (size_t c = 0; c < hostsim::ITEM_CHANNEL_COUNT; ++c) {
      // The values are chosen to need many digits, so the dump shows how numbers are written:
      // channel 3 gets about 0.3 at frame 0 and 2.6667 at frame 2.
      motion.values[0][c] = 0.1 * static_cast<double>(c);
      motion.values[1][c] = -1.0 / 3.0 + static_cast<double>(c);
    }
    try {
      baked.bakeMotion(file.sections().front().id, motion, scene.framesPerSecond);
    } catch (const hostsim::Fault &) {
      // A scene without a frame rate takes no keys: its text stays as read.
    }
    out += "baked\n" + baked.write() + "\nend baked\n";
    hostsim::SceneFile added = file;
    added.addHandlerBlock(file.sections().back().id, "Added", {"1 2", "  three"});
    out += "added\n" + added.write() + "\nend added\n";
  }
  // Both edits address block 0, so they need at least one block. Each works on a fresh copy, so
  // the removal does not see the replaced lines.
  if (!file.handlerBlocks().empty()) {
    hostsim::SceneFile set = file;
    set.setHandlerLines(0, {"replaced"});
    out += "set\n" + set.write() + "\nend set\n";
    hostsim::SceneFile removed = file;
    removed.removeHandlerBlock(0);
    out += "removed\n" + removed.write() + "\nend removed\n";
  }
}

}  // namespace

std::string dumpSceneRead(const hostsim::SceneRead &read) {
  std::string out;
  dumpScene(read.scene, out);
  dumpFile(read.file, out);
  dumpEdits(read.file, read.scene, out);
  return out;
}

hostsim::Fault sceneTextFault(const std::string &text) {
  try {
    hostsim::readSceneText(text);
  } catch (const hostsim::Fault &fault) {
    return fault;
  }
  // A Fault comes back even when the text was read without one, so getting one does not by itself
  // show that reading failed.
  return hostsim::Fault("");
}

std::string sceneTextFaultText(const std::string &text) {
  return sceneTextFault(text).what();
}

std::string dumpSceneText(const std::string &text, bool &read) {
  // Declared outside the try block so that the dump is made after it: a fault thrown while dumping
  // is not passed off as a reading error.
  hostsim::SceneRead scene;
  try {
    scene = hostsim::readSceneText(text);
  } catch (const hostsim::Fault &fault) {
    read = false;
    return "error " + std::string(fault.what()) + "\n";
  }
  read = true;
  return dumpSceneRead(scene);
}

// 64-bit FNV-1a: for each byte, first the exclusive or, then the multiplication, which wraps
// modulo 2^64 as the hash intends. Empty text gives the starting value, cbf29ce484222325.
std::string fnv1aHex(std::string_view text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (char c : text) {
    // Where char is signed, a byte such as 0xE9 would widen with its upper bits set and change the
    // hash; the cast keeps it at 0xE9 on every platform.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  char hex[24];
  std::snprintf(hex, sizeof hex, "%016" PRIx64, hash);
  return hex;
}

}  // namespace testing_support
