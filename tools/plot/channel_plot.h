// A driven item's channels over frames, beside the source channels that drive
// them, with its events' frames as bands.
#pragma once

#include <string>
#include <vector>

#include "tools/plot/plot_chart.h"
#include "tools/session/frame_range.h"
#include "tools/session/progress.h"
#include "tools/session/scene_session.h"

namespace tools {

// Target channels named by letters X, Y, Z, H, P, B (0 to 5); throws CommandError.
std::vector<int> parseChannels(const std::string &text);

// A picture's file, its format and its size in pixels.
struct PlotPicture {
  std::string path;
  ChartFormat format = ChartFormat::Png;
  int width = 1100, height = 620;
};

// The size "WIDTHxHEIGHT" names, each side from 320 to 8000; throws UsageError.
void parsePictureSize(const std::string &text, PlotPicture &picture);

// The chart of `target`'s final channels (`channels`, empty for those its
// events drive) and the source channels its events read, `width` by `height`.
// Every frame of the range is evaluated, and each event's edges just before
// and at them, so the line steps there; the memory taken does not grow with
// the number of frames.
PlotChart drivenItemChart(SceneSession &session, ItemId target, const std::vector<int> &channels,
                          const FrameRange &range, int width, int height,
                          ProgressShown progress = ProgressShown::OnTerminal);

// The chart, written as `picture` says; returns a one-line summary.
std::string plotDrivenItem(SceneSession &session, ItemId target, const std::vector<int> &channels,
                           const FrameRange &range, const PlotPicture &picture,
                           ProgressShown progress = ProgressShown::OnTerminal);

}  // namespace tools
