// Frame ranges given on the command line: "A:B" or "A:B:STEP", ends included.
#pragma once

#include <optional>
#include <string>

#include "hostsim/scene/scene.h"

namespace tools {

struct FrameRange {
  int first = 0;
  int last = 0;  // included
  int step = 1;
  long long count() const { return (static_cast<long long>(last) - first) / step + 1; }
  int frame(long long index) const { return static_cast<int>(first + index * step); }
};

// The range in `text`, or nothing with `error` saying why.
std::optional<FrameRange> parseFrameRange(const std::string &text, std::string &error);
// The scene's own range: FirstFrame to LastFrame by FrameStep.
FrameRange sceneFrameRange(const hostsim::Scene &scene);
// The range a --frames option gives, or the scene's own when it is empty;
// throws CommandError.
FrameRange chooseFrameRange(const std::string &option, const hostsim::Scene &scene);

}  // namespace tools
