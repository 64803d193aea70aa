#include "tools/frame_range.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "tools/commands.h"

namespace tools {

namespace {

bool parseFrame(const std::string &text, int &out) {
  if (text.empty() || text.size() > 12) return false;
  char *end = nullptr;
  errno = 0;
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || end == text.c_str()) return false;
  if (value < INT_MIN || value > INT_MAX) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace

std::optional<FrameRange> parseFrameRange(const std::string &text, std::string &error) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (parts.size() < 2 || parts.size() > 3) {
    error = "frames must be FIRST:LAST or FIRST:LAST:STEP, not \"" + text + "\"";
    return std::nullopt;
  }
  FrameRange range;
  if (!parseFrame(parts[0], range.first) || !parseFrame(parts[1], range.last) ||
      (parts.size() == 3 && !parseFrame(parts[2], range.step))) {
    error = "frames must be whole numbers: \"" + text + "\"";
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
  range.last = scene.lastFrame < scene.firstFrame ? scene.firstFrame : scene.lastFrame;
  range.step = scene.frameStep < 1 ? 1 : scene.frameStep;
  return range;
}

FrameRange chooseFrameRange(const std::string &option, const hostsim::Scene &scene) {
  if (option.empty()) return sceneFrameRange(scene);
  std::string error;
  std::optional<FrameRange> range = parseFrameRange(option, error);
  if (!range) throw CommandError(error);
  return *range;
}

}  // namespace tools
