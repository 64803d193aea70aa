// A bake as CSV: one row per frame and item, frame by frame, the items of a
// frame in scene order. Columns: frame, time_s, item, x, y, z, h_deg, p_deg,
// b_deg, sx, sy, sz; every number the shortest text that reads back as the
// same double.
#pragma once

#include <string>
#include <vector>

#include "hostsim/io/ordered_text.h"
#include "hostsim/io/text_sink.h"
#include "tools/bake.h"

namespace tools {

class CsvBakeWriter : public BakeOutput {
 public:
  // Writes the header line to `out`; `plan` must outlive the writer. With
  // `threads` above 1 the rows are made on that many threads, stretches of
  // frames at a time, and written in order: the same text.
  CsvBakeWriter(hostsim::TextSink &out, const BakePlan &plan, unsigned threads = 1);
  void take(const BakeBlock &block) override;
  void finish() override;

 private:
  // The rows of the block's frames [from, to).
  void rows(const BakeBlock &block, long long from, long long to, hostsim::TextSink &out) const;

  const BakePlan &plan_;
  std::vector<std::string> names_;  // as CSV fields
  size_t rowRoom_ = 0;              // room the longest row takes
  long long framesPerPiece_ = 1;
  hostsim::OrderedText text_;  // last: its threads end before what they read goes
};

// An item name as a CSV field, quoted when it holds a comma, a quote or a line end.
std::string csvField(const std::string &text);

}  // namespace tools
