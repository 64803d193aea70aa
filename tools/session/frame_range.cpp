/*
 * Turns a --frames text or a scene's own settings into a FrameRange with first <= last and a step
 * of at least 1, which FrameRange::count() divides by. Text that breaks this is refused with a
 * UsageError, while a scene's values are adjusted instead.
 */
#include "tools/session/frame_range.h"

#include <charconv>
#include <climits>
#include <vector>

#include "tools/commands.h"

namespace tools {

namespace {

// One frame number; throws UsageError for text that is none, or one beyond
// the 32 bits a frame has.
int parseFrame(const std::string &text) {
  const char *first = text.c_str();
  const char *last = first + text.size();
  // from_chars takes a minus sign but no plus.
  if (first != last && *first == '+') ++first;
  long long value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  // A number too long for 64 bits passes here and gets the range message below. An empty part or a
  // lone "+" stops here.
  if (first == last || end != last || (ec != std::errc() && ec != std::errc::result_out_of_range)) {
    throw UsageError("frames must be whole numbers, not \"" + text + "\"");
  }
  if (ec == std::errc::result_out_of_range || value < INT_MIN || value > INT_MAX) {
    throw UsageError("frame " + text + " is outside " + std::to_string(INT_MIN) + " to " +
                     std::to_string(INT_MAX));
  }
  return static_cast<int>(value);
}

}  // namespace

FrameRange parseFrameRange(const std::string &text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t colon = text.find(':', start);
    // After the last colon the length is huge, and substr stops at the end of the text.
    parts.push_back(text.substr(start, colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (parts.size() < 2 || parts.size() > 3) {
    throw UsageError("frames must be FIRST:LAST or FIRST:LAST:STEP, not \"" + text + "\"");
  }
  FrameRange range;
  range.first = parseFrame(parts[0]);
  range.last = parseFrame(parts[1]);
  if (parts.size() == 3) range.step = parseFrame(parts[2]);
  if (range.step < 1) throw UsageError("the frame step must be 1 or more: \"" + text + "\"");
  // Equal ends are accepted and make one frame.
  if (range.last < range.first) {
    throw UsageError("the last frame comes before the first: \"" + text + "\"");
  }
  return range;
}

FrameRange sceneFrameRange(const hostsim::Scene &scene) {
  FrameRange range;
  range.first = scene.firstFrame;
  // A last frame before the first leaves a range of the first frame alone.
  range.last = scene.lastFrame < scene.firstFrame ? scene.firstFrame : scene.lastFrame;
  range.step = scene.frameStep < 1 ? 1 : scene.frameStep;
  return range;
}

FrameRange chooseFrameRange(const std::string &option, const hostsim::Scene &scene) {
  return option.empty() ? sceneFrameRange(scene) : parseFrameRange(option);
}

}  // namespace tools
