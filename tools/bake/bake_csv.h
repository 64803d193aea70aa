// A bake as CSV: one row per frame and item, frame by frame, the items of a
// frame in scene order. Columns: frame, time_s, item, x, y, z, h_deg, p_deg,
// b_deg, sx, sy, sz; every number the shortest text that reads back as the
// same double.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hostsim/io/ordered_text.h"
#include "hostsim/io/text_sink.h"
#include "tools/bake/bake.h"

namespace tools {

// The first line of every bake's CSV. Each row names its item by id (hex, as
// `items` lists it: two items may share a name) and by name in UTF-8, as the
// JSON documents write names.
constexpr std::string_view kCsvHeader = "frame,time_s,id,item,x,y,z,h_deg,p_deg,b_deg,sx,sy,sz\n";

// How the rows of a plan's items read: what the writer below writes, and what
// a bake worker makes of its share of the items.
class CsvRows {
 public:
  explicit CsvRows(const BakePlan &plan);  // `plan` must outlive this
  // The rows of every item at the block's frames [from, to), frame by frame.
  void write(const BakeBlock &block, long long from, long long to, hostsim::TextSink &out) const;
  // The rows of items [first, last) at the block's frame f, at `at`, which
  // has room for (last - first) * rowRoom() bytes; returns the end.
  char *frameRows(const BakeBlock &block, long long f, size_t first, size_t last, char *at) const;
  // Room the longest row takes.
  size_t rowRoom() const { return rowRoom_; }

 private:
  // "frame,time," of a frame's every row, written at `out`.
  std::string_view frameStart(long long index, char *out) const;
  // One row, at `at`, which has room for it; returns the end.
  char *row(char *at, std::string_view start, size_t item, const hostsim::LocalMotion &m) const;

  const BakePlan &plan_;
  std::vector<std::string> names_;  // as CSV fields
  size_t rowRoom_ = 0;              // room the longest row takes
};

class CsvBakeWriter : public BakeOutput {
 public:
  // Writes the header line to `out`; `plan` must outlive the writer. With
  // `threads` above 1 the rows are made on that many threads, stretches of
  // frames at a time, and written in order: the same text.
  CsvBakeWriter(hostsim::TextSink &out, const BakePlan &plan, unsigned threads = 1);
  void take(const BakeBlock &block) override;
  // Rows made elsewhere, as CsvRows makes them, written after those before.
  void takeRows(std::string_view rows) { text_.add(rows); }
  size_t rowRoom() const { return rows_.rowRoom(); }
  void finish() override;

 private:
  const BakePlan &plan_;
  CsvRows rows_;
  long long framesPerPiece_ = 1;
  hostsim::OrderedText text_;  // last: its threads end before what they read goes
};

// An item name as a CSV field, quoted when it holds a comma, a quote or a line end.
std::string csvField(const std::string &text);

}  // namespace tools
