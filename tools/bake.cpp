/*
 * Evaluates the driven items of a session over a frame range into a BakeResult held wholly in
 * memory, which then becomes either CSV text or keys in the scene file. bakeScene comes first;
 * bakeCsv and applyBake both read its result and rely on each item having one motion per frame of
 * the range, in range order. Rotations stay in radians throughout and are converted to degrees
 * just for the CSV. applyBake changes the session's file in memory, keys first and handler blocks
 * after.
 */
#include "tools/bake.h"

#include <cmath>
#include <cstdio>

#include "hostsim/angle_units.h"
#include "tools/commands.h"
#include "tools/progress.h"

namespace tools {

namespace {

using hostsim::kDegreesPerRadian;

// A quote inside a quoted field is doubled, so a"b becomes "a""b"; text without special characters
// is returned as it is.
std::string csvField(const std::string &text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

BakeResult bakeScene(SceneSession &session, const FrameRange &range) {
  BakeResult result;
  result.range = range;
  result.framesPerSecond = session.scene().framesPerSecond;
  for (ItemId id : session.drivenItems()) {
    BakedItem baked;
    baked.item = id;
    baked.name = session.scene().find(id)->name;
    baked.motion.reserve(static_cast<size_t>(range.count()));
    result.items.push_back(std::move(baked));
  }
  // The host logs every call for tests; a bake keeps no log.
  session.host().services.logCalls = false;
  // Item by item: one item's instance, sources and keys stay in cache over its
  // frames. The order changes nothing: evaluation keeps no state between calls
  // that would change a later result.
  long long frames = range.count();
  // The total counts item-frames: 3 items over 100 frames make 300, and each finished item moves
  // the progress on by 100.
  Progress progress("baking: item-frame", frames * static_cast<long long>(result.items.size()));
  long long done = 0;
  for (BakedItem &baked : result.items) {
    for (long long f = 0; f < frames; ++f) {
      // The index f is turned into a frame number before dividing: at 30 frames per second, frame
      // 45 is evaluated at 1.5 seconds.
      double time_s = range.frame(f) / result.framesPerSecond;
      baked.motion.push_back(session.host().motion.finalMotion(baked.item, time_s));
    }
    done += frames;
    progress.update(done);
  }
  return result;
}

std::string bakeCsv(const BakeResult &result) {
  std::string csv = "frame,time_s,item,x,y,z,h_deg,p_deg,b_deg,sx,sy,sz\n";
  char row[512];
  for (long long f = 0; f < result.range.count(); ++f) {
    int frame = result.range.frame(f);
    for (const BakedItem &baked : result.items) {
      const hostsim::LocalMotion &m = baked.motion[static_cast<size_t>(f)];
      std::snprintf(row, sizeof row,
                    "%d,%.10g,%s,%.10g,%.10g,%.10g,%.10g,%.10g,%.10g,%.10g,%.10g,%.10g\n", frame,
                    frame / result.framesPerSecond, csvField(baked.name).c_str(), m.position[0],
                    m.position[1], m.position[2], m.rotation[0] * kDegreesPerRadian,
                    m.rotation[1] * kDegreesPerRadian, m.rotation[2] * kDegreesPerRadian,
                    m.scale[0], m.scale[1], m.scale[2]);
      csv += row;
    }
  }
  return csv;
}

void applyBake(SceneSession &session, const BakeResult &result) {
  hostsim::SceneFile &file = session.file();
  for (const BakedItem &baked : result.items) {
    hostsim::BakedMotion keys;
    for (long long f = 0; f < result.range.count(); ++f) {
      const hostsim::LocalMotion &m = baked.motion[static_cast<size_t>(f)];
      keys.frames.push_back(result.range.frame(f));
      keys.values.push_back({m.position[0], m.position[1], m.position[2], m.rotation[0],
                             m.rotation[1], m.rotation[2], m.scale[0], m.scale[1], m.scale[2]});
    }
    std::string error;
    // A refusal throws before any handler block is removed, because the removals wait until every
    // item has its keys.
    if (!file.bakeMotion(baked.item, keys, result.framesPerSecond, error)) {
      throw CommandError("cannot bake \"" + baked.name + "\": " + error);
    }
  }
  const std::vector<hostsim::HandlerBlock> &blocks = file.handlerBlocks();
  // The test compares b before decrementing it, so the unsigned index runs from the last block
  // down to 0 and an empty list ends at once. Going backwards, a removal cannot shift the blocks
  // still to be visited.
  for (size_t b = blocks.size(); b-- > 0;) {
    if (file.isRemoved(b) || blocks[b].serverName != session.serverName()) continue;
    for (const BakedItem &baked : result.items) {
      if (blocks[b].item == baked.item) {
        file.removeHandlerBlock(b);
        // A block belongs to one item, so the search ends at the first match and the block is not
        // removed twice.
        break;
      }
    }
  }
}

}  // namespace tools
