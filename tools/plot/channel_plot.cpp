/*
 * Samples an item's motion over a frame range into line series, the target's channels first and
 * the source channels after them, and returns them as a chart or writes them as a picture.
 * DrivenItemPlot does the sampling: its constructor settles events, channels, sources and edges
 * and makes the lines, run() evaluates the motion at the frames and event edges, and chart() moves
 * the series out. So run() comes before chart(), and each is called once. The sampled values, the
 * groups and equal_ all follow the order of lines_. The two parsers turn option text into checked
 * numbers.
 */
#include "tools/plot/channel_plot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

#include "hostsim/evaluation/motion.h"
#include "hostsim/files/stored_block.h"
#include "hostsim/scene/angle_units.h"
#include "hostsim/text/host_text.h"
#include "tools/commands.h"
#include "tools/plot/channel_plot_series.h"
#include "tools/plot/plot_coincidence.h"
#include "tools/plot/plot_labels.h"
#include "tools/plot/plot_steps.h"
#include "tools/report/inspect_report.h"
#include "tools/session/source_channels.h"

namespace tools {

namespace {

using hostsim::kDegreesPerRadian;

constexpr int kSmallestSide = 320, kLargestSide = 8000;

// The events of `target`'s instances that are on, each numbered in its list.
std::vector<PlottedEvent> plottedEvents(SceneSession &session, ItemId target) {
  // Blocks are taken in file order. The number restarts at 1 in each block, so a second block on
  // the same target gives its first event number 1 again.
  std::vector<PlottedEvent> events;
  for (const InstanceBlock &block : instanceBlocks(session.file(), session.serverName())) {
    if (block.target != target) continue;
    hostsim::StoredBlock stored = hostsim::readStoredBlock(block.lines);
    // Any enable value but 1 leaves the whole block out, so its events add no channels, bands or
    // edges.
    if (stored.enable != 1) continue;
    for (size_t i = 0; i < stored.events.size(); ++i) events.push_back({stored.events[i], i + 1});
  }
  return events;
}

std::vector<hostsim::StoredEvent> bareEvents(const std::vector<PlottedEvent> &events) {
  std::vector<hostsim::StoredEvent> bare;
  for (const PlottedEvent &e : events) bare.push_back(e.event);
  return bare;
}

// The channels asked for, or those the events drive, or all six.
std::vector<int> chosenChannels(const std::vector<int> &requested,
                                const std::vector<PlottedEvent> &events) {
  if (!requested.empty()) return requested;
  std::vector<int> channels;
  // A target channel counts as driven once any event's assign entry for it maps to 1 to 6; the
  // break keeps it from being added twice. Events that assign entries 5 and 0 give {0, 5}, in
  // channel order.
  for (int n = 0; n < 6; ++n) {
    for (const PlottedEvent &e : events) {
      int channel = hostsim::sourceChannel(e.event.assign[n]);
      if (channel >= 1 && channel <= 6) {
        channels.push_back(n);
        break;
      }
    }
  }
  // With no event on, or none that assigns a channel, the item's whole motion is drawn rather than
  // an empty chart.
  if (channels.empty()) channels = {0, 1, 2, 3, 4, 5};
  return channels;
}

PlotAxis axisOf(int channel) {
  return channel < 3 ? PlotAxis::Units : PlotAxis::Degrees;
}

// Channels 3 to 5 are rotations, held in radians: channel 4 reads rotation[1], and pi/2 there is
// plotted as 90.
double channelValue(const hostsim::LocalMotion &m, int channel) {
  return channel < 3 ? m.position[channel] : m.rotation[channel - 3] * kDegreesPerRadian;
}

// Samples the item's lines frame by frame into bounded series.
class DrivenItemPlot {
 public:
  DrivenItemPlot(SceneSession &session, ItemId target, const std::vector<int> &requested,
                 const FrameRange &range, int width)
      : session_(session), target_(target), range_(range), events_(plottedEvents(session, target)) {
    // Each step needs the ones before it: the channels come from the events, the sources from
    // both, and addLine() reads edges_ and spans_, so those are filled before the first line is
    // made.
    channels_ = chosenChannels(requested, events_);
    sources_ = sourceChannels(session.scene(), bareEvents(events_), channels_);
    for (const PlottedEvent &e : events_) {
      hostsim::Coverage cover = hostsim::coverageOf(e.event);
      // Such an event gets no band and no edges, but it stays in events_, so the channels and
      // sources it names are still plotted.
      if (cover.never) continue;
      bands_.push_back(eventBand(e));
      edges_.insert(cover.from);
      // An endless event has no end to step at. The set holds an edge once when one event ends at
      // the frame where another begins.
      if (!cover.endless) edges_.insert(cover.to);
    }
    // Twice as many spans as the picture has pixels across: every column's
    // lowest and highest point are drawn, however many frames it covers.
    spans_ = static_cast<size_t>(2 * std::max(width, 1));
    const hostsim::Scene &scene = session.scene();
    // The target's lines must come first: stepAt() uses one index for both channels_ and lines_.
    for (int n : channels_) {
      addLine(targetLabel(scene, events_, n), channelLetter(n), axisOf(n), false);
    }
    for (const SourceChannel &source : sources_) {
      std::string label = sourceLabel(scene, source);
      addLine(label, label, axisOf(std::get<1>(source)), true);
    }
  }

  void run(ProgressShown shown) {
    // A log of the calls would grow with the number of frames, while the series are kept to a
    // bounded size.
    session_.host().services.logCalls = false;
    std::vector<int> groups;
    for (const auto &line : lines_) groups.push_back(static_cast<int>(line->series.axis));
    CoincidenceFinder coincidence(groups);
    std::vector<double> values(lines_.size());
    const long long frames = range_.count();
    // Edges at or before the first frame are skipped, since no earlier sample is there to step
    // from. With edges 0, 10 and 25.5 and a first frame of 0, this starts at 10.
    auto edge = edges_.upper_bound(range_.first);
    Progress progress("plotting: frame", frames, shown);
    for (long long f = 0; f < frames; ++f) {
      const int frame = range_.frame(f);
      // The frame's questions in one evaluation: the sources the target's
      // handlers read are worked out once.
      hostsim::Motion::Evaluation evaluation(session_.host().motion);
      // Edges passed since the previous frame go in ahead of this frame's sample, so x never
      // decreases. With frames one apart, edge 25.5 is handled at frame 26 and edge 10 at frame
      // 10. An edge past the last frame is not reached.
      for (; edge != edges_.end() && *edge <= frame; ++edge) stepAt(*edge, frame);
      sampleAt(frame / framesPerSecond(), values);
      for (size_t i = 0; i < lines_.size(); ++i) lines_[i]->stepped.add(frame, values[i]);
      // Lines are compared by their frame samples only; the extra values stepAt() adds at edges
      // are left out.
      coincidence.add(values);
      // True at 0, 1024, 2048 and so on; the update after the loop reports the full count.
      if ((f & 1023) == 0) progress.update(f);
    }
    progress.update(frames);
    equal_ = coincidence.firstEqual();
  }

  // The chart of what run() sampled; the lines' series move into it.
  PlotChart chart(int width, int height) {
    PlotChart chart;
    chart.width = width;
    chart.height = height;
    chart.title = "\"" + hostsim::hostTextToUtf8(session_.scene().find(target_)->name) +
                  "\" driven by Vestrow, frames " + std::to_string(range_.first) + " to " +
                  std::to_string(range_.last);
    for (size_t i = 0; i < lines_.size(); ++i) {
      Line &line = *lines_[i];
      // The stepped line goes first because it feeds the builder: anything it still holds has to
      // arrive before the builder closes its last span.
      line.stepped.finish();
      line.builder.finish(line.series);
      // A negative entry means no equal line; otherwise it is that line's index, so 0 gives "= X"
      // when the first line is X. The name lies outside the series and stays readable after that
      // line's series has been moved away.
      if (equal_[i] >= 0) line.series.note = "= " + lines_[static_cast<size_t>(equal_[i])]->name;
      chart.series.push_back(std::move(line.series));
    }
    chart.bands = bands_;
    return chart;
  }

  size_t channelCount() const { return channels_.size(); }
  size_t sourceCount() const { return sources_.size(); }

 private:
  // The builder gets its points through stepped, so it is declared, and thus built, before it. A
  // Line must also stay where it was made, which is why lines_ holds pointers: growing the vector
  // moves no Line.
  struct Line {
    explicit Line(PlotSeriesBuilder b) : builder(std::move(b)), stepped(builder) {}
    PlotSeries series;
    std::string name;  // short, for another line's note
    PlotSeriesBuilder builder;
    SteppedLine stepped;
  };

  double framesPerSecond() const { return session_.scene().framesPerSecond; }

  void addLine(const std::string &label, const std::string &name, PlotAxis axis, bool dashed) {
    // Each event edge adds up to two points.
    long long points = range_.count() + 2 * static_cast<long long>(edges_.size());
    // With 1000 frames and 4 edges the builder is told to expect 1008 points. At a width of 1100
    // there are 2200 spans, so up to 8800 points would be kept unthinned.
    auto line =
        std::make_unique<Line>(PlotSeriesBuilder(range_.first, range_.last, points, spans_));
    line->series.label = label;
    line->series.axis = axis;
    line->series.dashed = dashed;
    line->name = name;
    lines_.push_back(std::move(line));
  }

  // Writes one value per line in the order of lines_: the channels, then the sources in set order,
  // as the constructor added them. The vector must already have that length, as nothing here grows
  // it.
  void sampleAt(double time_s, std::vector<double> &values) {
    hostsim::LocalMotion m = session_.host().motion.finalMotion(target_, time_s);
    size_t k = 0;
    for (int n : channels_) values[k++] = channelValue(m, n);
    for (const auto &[source, channel, world] : sources_) {
      values[k++] = sourceValue(session_.host().motion, source, channel, world, time_s);
    }
  }

  // An event's edge at `edge`, after the previous frame and up to `frame`:
  // the target's values just before the edge and, when no frame falls on it,
  // at the edge. The sources do not change there.
  void stepAt(double edge, int frame) {
    // Edges are in frames and the motion takes seconds: edge 15 at 30 frames per second is 0.5.
    double at = edge / framesPerSecond();
    // The nearest time below the edge that a double can hold, which gives the value from before
    // the event begins or ends.
    hostsim::LocalMotion before =
        session_.host().motion.finalMotion(target_, std::nextafter(at, -HUGE_VAL));
    for (size_t i = 0; i < channels_.size(); ++i) {
      lines_[i]->stepped.addBetween(edge, channelValue(before, channels_[i]));
    }
    // An edge on a frame needs no second point here, since run() samples that very frame next and
    // so supplies the value after the jump.
    if (edge == frame) return;
    hostsim::LocalMotion after = session_.host().motion.finalMotion(target_, at);
    for (size_t i = 0; i < channels_.size(); ++i) {
      lines_[i]->stepped.addBetween(edge, channelValue(after, channels_[i]));
    }
  }

  SceneSession &session_;
  ItemId target_;
  FrameRange range_;
  std::vector<PlottedEvent> events_;
  std::vector<int> channels_;
  // A set, so a source channel read by several events is sampled and drawn once.
  std::set<SourceChannel> sources_;
  std::vector<PlotBand> bands_;
  std::set<double> edges_;  // where events begin and end, in frames
  size_t spans_ = 1;
  std::vector<std::unique_ptr<Line>> lines_;
  // One entry per line, filled at the end of run() and empty until then.
  std::vector<int> equal_;
};

}  // namespace

// Letters may be in either case, with commas, spaces or nothing between them. The order asked for
// is kept and repeats are dropped: "z,x,Z" gives {2, 0}.
std::vector<int> parseChannels(const std::string &text) {
  std::vector<int> channels;
  for (char c : text) {
    if (c == ',' || c == ' ') continue;
    int found = -1;
    for (int n = 0; n < 6; ++n) {
      // The cast matters because toupper() is undefined for negative values, which a plain char
      // may hold.
      if (std::toupper(static_cast<unsigned char>(c)) == channelLetter(n)[0]) found = n;
    }
    if (found < 0) {
      throw CommandError(std::string("unknown channel '") + c + "': use X, Y, Z, H, P, B");
    }
    if (std::find(channels.begin(), channels.end(), found) == channels.end()) {
      channels.push_back(found);
    }
  }
  if (channels.empty()) throw CommandError("no channels to plot");
  return channels;
}

void parsePictureSize(const std::string &text, PlotPicture &picture) {
  std::string size = text;
  for (char &c : size) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  int width = 0, height = 0;
  char end = 0;
  // The character check comes first because %d alone would accept blanks and signs. Five digits at
  // most fit an int, and %c catches leftovers: "800x600x" reads three items and is refused, as is
  // "123456x700", which stops at the sixth digit.
  bool read = size.find_first_not_of("0123456789x") == std::string::npos &&
              std::sscanf(size.c_str(), "%5dx%5d%c", &width, &height, &end) == 2;
  if (!read || width < kSmallestSide || height < kSmallestSide || width > kLargestSide ||
      height > kLargestSide) {
    throw UsageError("--size " + text + ": give WIDTHxHEIGHT in pixels, each from " +
                     std::to_string(kSmallestSide) + " to " + std::to_string(kLargestSide));
  }
  // Set only after both sides have passed, so a throw leaves the picture as it was.
  picture.width = width;
  picture.height = height;
}

PlotChart drivenItemChart(SceneSession &session, ItemId target, const std::vector<int> &channels,
                          const FrameRange &range, int width, int height, ProgressShown shown) {
  DrivenItemPlot plot(session, target, channels, range, width);
  plot.run(shown);
  return plot.chart(width, height);
}

std::string plotDrivenItem(SceneSession &session, ItemId target, const std::vector<int> &channels,
                           const FrameRange &range, const PlotPicture &picture,
                           ProgressShown shown) {
  // The width used for sampling must be the one drawn, as it decides how many spans keep their
  // extremes.
  DrivenItemPlot plot(session, target, channels, range, picture.width);
  plot.run(shown);
  renderChart(plot.chart(picture.width, picture.height), picture.path, picture.format);
  auto counted = [](size_t n, const char *what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  // The series are gone by now, but the counts come from channels_ and sources_, which chart()
  // leaves alone.
  return std::string(chartFormatName(picture.format)) + ", " +
         counted(plot.channelCount(), "channel") + " of \"" + session.scene().find(target)->name +
         "\", " + counted(plot.sourceCount(), "source channel");
}

}  // namespace tools
