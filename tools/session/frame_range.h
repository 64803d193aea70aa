// Frame ranges given on the command line: "A:B" or "A:B:STEP", ends included.
#pragma once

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

// The range in `text`; throws UsageError saying why when it is none.
FrameRange parseFrameRange(const std::string &text);
// The scene's own range: FirstFrame to LastFrame by FrameStep.
FrameRange sceneFrameRange(const hostsim::Scene &scene);
// The range a --frames option gives, or the scene's own when it is empty;
// throws UsageError.
FrameRange chooseFrameRange(const std::string &option, const hostsim::Scene &scene);

}  // namespace tools
