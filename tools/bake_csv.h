// A bake as CSV: one row per frame and item, frame by frame, the items of a
// frame in scene order. Columns: frame, time_s, item, x, y, z, h_deg, p_deg,
// b_deg, sx, sy, sz; every number the shortest text that reads back as the
// same double.
#pragma once

#include <string>
#include <vector>

#include "hostsim/io/text_sink.h"
#include "tools/bake.h"

namespace tools {

class CsvBakeWriter : public BakeOutput {
 public:
  // Writes the header line to `out`; `plan` must outlive the writer.
  CsvBakeWriter(hostsim::TextSink &out, const BakePlan &plan);
  void take(const BakeBlock &block) override;

 private:
  hostsim::TextSink &out_;
  const BakePlan &plan_;
  std::vector<std::string> names_;  // as CSV fields
  std::vector<char> buffer_;        // rows being made
  size_t rowRoom_ = 0;              // room the longest row takes
};

// An item name as a CSV field, quoted when it holds a comma, a quote or a line end.
std::string csvField(const std::string &text);

}  // namespace tools
