/*
 * Turns frame range text into a FrameRange and supplies the scene's own range when no text is
 * given. Text is split at its colons, each part is read as a 32-bit frame, and step and order are
 * checked last, so an accepted range holds at least one frame. Bad text is refused with a message,
 * while odd values in a scene are quietly adjusted.
 */
#include "tools/frame_range.h"

#include <charconv>
#include <climits>
#include <vector>

#include "tools/commands.h"

namespace tools {

namespace {

// One frame number: false with `error` set for text that is none, or one
// beyond the 32 bits a frame has.
bool parseFrame(const std::string &text, int &out, std::string &error) {
  const char *first = text.c_str();
  const char *last = first + text.size();
  // std::from_chars takes a minus sign but no plus, so a leading plus is stepped over here.
  if (first != last && *first == '+') ++first;
  long long value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  if (first == last || end != last || (ec != std::errc() && ec != std::errc::result_out_of_range)) {
    error = "frames must be whole numbers, not \"" + text + "\"";
    return false;
  }
  // A number too long even for long long still leaves end after its last digit, so it passes the
  // check above and is reported as out of range.
  if (ec == std::errc::result_out_of_range || value < INT_MIN || value > INT_MAX) {
    error = "frame " + text + " is outside " + std::to_string(INT_MIN) + " to " +
            std::to_string(INT_MAX);
    return false;
  }
  out = static_cast<int>(value);
  return true;
}

}  // namespace

std::optional<FrameRange> parseFrameRange(const std::string &text, std::string &error) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t colon = text.find(':', start);
    // After the last colon the count is npos minus start, which substr cuts to what is left; "5:"
    // yields an empty second part that parseFrame refuses.
    parts.push_back(text.substr(start, colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (parts.size() < 2 || parts.size() > 3) {
    error = "frames must be FIRST:LAST or FIRST:LAST:STEP, not \"" + text + "\"";
    return std::nullopt;
  }
  FrameRange range;
  if (!parseFrame(parts[0], range.first, error) || !parseFrame(parts[1], range.last, error) ||
      (parts.size() == 3 && !parseFrame(parts[2], range.step, error))) {
    return std::nullopt;
  }
  if (range.step < 1) {
    error = "the frame step must be 1 or more: \"" + text + "\"";
    return std::nullopt;
  }
  if (range.last < range.first) {
    error = "the last frame comes before the first: \"" + text + "\"";
    return std::nullopt;
  }
  return range;
}

FrameRange sceneFrameRange(const hostsim::Scene &scene) {
  FrameRange range;
  range.first = scene.firstFrame;
  // With first 10 and last 4 the range becomes the single frame 10.
  range.last = scene.lastFrame < scene.firstFrame ? scene.firstFrame : scene.lastFrame;
  range.step = scene.frameStep < 1 ? 1 : scene.frameStep;
  return range;
}

FrameRange chooseFrameRange(const std::string &option, const hostsim::Scene &scene) {
  if (option.empty()) return sceneFrameRange(scene);
  std::string error;
  std::optional<FrameRange> range = parseFrameRange(option, error);
  if (!range) throw UsageError(error);
  return *range;
}

}  // namespace tools
