/*
 * Writes the text of a scene in which null objects follow one another through motion handler
 * events. The header and the keyed Lead come first, then for each target its object line, its own
 * keys and its handler block.
 */
#include "tests/support/driven_scene.h"

#include <cstdio>

namespace testing_support {

namespace {

// Channels 0 to 5 get distinct values so that a mixed-up channel shows: from 1 to 4, channel 2 has
// keys 3 and 2. Channels 6 to 8 rest at 1.
void appendMotion(std::string &text, double from, double to) {
  text += "ObjectMotion\nNumChannels 9\n";
  for (int c = 0; c < 9; ++c) {
    text += "Channel " + std::to_string(c) + "\n{ Envelope\n  2\n";
    double rest = c >= 6 ? 1 : 0;
    text += "  Key " + std::to_string(c < 6 ? from + c : rest) + " 0 3 0 0 0 0 0 0\n";
    text += "  Key " + std::to_string(c < 6 ? to - c : rest) + " 2 3 0 0 0 0 0 0\n";
    text += "  Behaviors 1 1\n}\n";
  }
}

}  // namespace

std::string drivenScene(const std::vector<DrivenTarget> &targets, int lastFrame) {
  std::string text = "LWSC\n5\n\nFirstFrame 0\nLastFrame " + std::to_string(lastFrame) +
                     "\nFrameStep 1\nFramesPerSecond 30\n\n";
  text += "AddNullObject 10000000 Lead\n";
  appendMotion(text, 1, 4);
  for (size_t k = 0; k < targets.size(); ++k) {
    const DrivenTarget &target = targets[k];
    char id[16];
    // Ids are hexadecimal and follow Lead's 10000000: the tenth target, k = 9, gets 1000000A.
    std::snprintf(id, sizeof id, "%08X", 0x10000001 + static_cast<unsigned>(k));
    text += std::string("\nAddNullObject ") + id + " " + target.name + "\n";
    appendMotion(text, target.keyFrom, target.keyTo);
    text += "Plugin ItemMotionHandler 1 ZR_Vestrow\n1 1\n0\n" + target.source + "\n" +
            std::to_string(target.put) + " 0 1000 1.000000\n9 " + target.xAmplitude +
            "\n10 1.000000\n11 -1.000000\n" + std::to_string(target.headingSource) + " " +
            target.headingAmplitude + "\n0 1.000000\n0 1.000000\nEndPlugin\n";
  }
  return text;
}

}  // namespace testing_support
