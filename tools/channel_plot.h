// A driven item's channels over frames, beside the source channels that drive them.
#pragma once

#include <string>
#include <vector>

#include "tools/frame_range.h"
#include "tools/progress.h"
#include "tools/scene_session.h"

namespace tools {

// Target channels named by letters X, Y, Z, H, P, B (0 to 5); throws CommandError.
std::vector<int> parseChannels(const std::string &text);

// Plots `target`'s final channels (`channels`, empty for those its events drive)
// and the source channels its events read, as PNG; returns a one-line summary.
// Every frame of the range is evaluated; the memory taken does not grow with
// their number.
std::string plotDrivenItem(SceneSession &session, ItemId target, const std::vector<int> &channels,
                           const FrameRange &range, const std::string &png,
                           ProgressShown progress = ProgressShown::OnTerminal);

}  // namespace tools
