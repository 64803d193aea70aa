// What the stand-in host says about every item of a scene at every frame, for
// the glTF tests to hold an export against: the world transform, world
// position and right/up/forward axes in the host's own frame, and the node
// motion the export rounds to float32, in doubles. With --halves, also the
// world position halfway between each frame and the next.
//   world_reference SCENE OUT.json [FIRST:LAST[:STEP]] [--halves]
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "hostsim/io/output_file.h"
#include "tools/commands.h"
#include "tools/export/gltf_export.h"
#include "tools/export/scene_samples.h"

namespace {

using nlohmann::json;

json vec(const hostsim::Vec3 &v) {
  return json::array({v[0], v[1], v[2]});
}

json param(hostsim::Motion &motion, ItemId item, int32_t code, double time_s) {
  double out[3];
  motion.param(item, code, time_s, out);
  return json::array({out[0], out[1], out[2]});
}

json reference(tools::SceneSession &session, const tools::FrameRange &range, bool halves) {
  tools::SceneSamples samples = tools::sampleScene(session, range);
  hostsim::Motion &motion = session.host().motion;
  json items = json::array();
  for (size_t i = 0; i < samples.items.size(); ++i) {
    ItemId id = samples.items[i];
    json world = json::array(), position = json::array(), right = json::array(), up = json::array(),
         forward = json::array();
    for (long long f = 0; f < range.count(); ++f) {
      double t = samples.timeOf(f);
      hostsim::Transform w = motion.world(id, t);
      json linear = json::array();
      for (int r = 0; r < 3; ++r)
        linear.push_back(vec({w.linear[r][0], w.linear[r][1], w.linear[r][2]}));
      world.push_back({{"linear", linear}, {"translation", vec(w.translation)}});
      position.push_back(param(motion, id, PARAM_WORLD_POSITION, t));
      right.push_back(param(motion, id, PARAM_RIGHT, t));
      up.push_back(param(motion, id, PARAM_UP, t));
      forward.push_back(param(motion, id, PARAM_FORWARD, t));
    }
    json halfway = json::array();
    for (long long f = 0; halves && f + 1 < range.count(); ++f) {
      double t = (range.frame(f) + range.step / 2.0) / samples.framesPerSecond;
      halfway.push_back(param(motion, id, PARAM_WORLD_POSITION, t));
    }
    tools::NodeMotion node = tools::nodeMotion(samples.motion[i]);
    char hex[12];
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(id));
    items.push_back({{"id", hex},
                     {"world", world},
                     {"position", position},
                     {"right", right},
                     {"up", up},
                     {"forward", forward},
                     {"translation", node.translation},
                     {"rotation", node.rotation},
                     {"scale", node.scale},
                     {"halfway", halfway}});
  }
  json frames = json::array();
  for (long long f = 0; f < range.count(); ++f) frames.push_back(range.frame(f));
  return {{"framesPerSecond", samples.framesPerSecond}, {"frames", frames}, {"items", items}};
}

}  // namespace

int main(int argc, char **argv) {
  bool halves = argc > 3 && std::string(argv[argc - 1]) == "--halves";
  if (halves) --argc;
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: world_reference SCENE OUT.json [FIRST:LAST[:STEP]] [--halves]\n");
    return 2;
  }
  try {
    tools::SceneSession session(argv[1], {});
    tools::FrameRange range = tools::chooseFrameRange(argc == 4 ? argv[3] : "", session.scene());
    hostsim::writeOutputFile(argv[2], reference(session, range, halves).dump());
  } catch (const std::exception &e) {
    std::fprintf(stderr, "world_reference: %s\n", e.what());
    return 1;
  }
  return 0;
}
