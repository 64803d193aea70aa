#include "tools/bake_csv.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

#include "hostsim/scene/angle_units.h"
#include "hostsim/text/number_text.h"

namespace tools {

namespace {

using hostsim::kDegreesPerRadian;

// Rows are made in a buffer of about this size and handed on when it fills.
constexpr size_t kBufferSize = 1 << 20;
// The longest row but for its name: frame, time and nine numbers, each with a comma.
constexpr size_t kRowNumbers = 11 * (hostsim::kNumberTextSize + 1) + 16;
// Rows of a piece made on a thread of its own: about 400 KB of text.
constexpr long long kRowsPerPiece = 4096;

}  // namespace

std::string csvField(const std::string &text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  // An inner quote is doubled, so a"b becomes "a""b".
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

CsvBakeWriter::CsvBakeWriter(hostsim::TextSink &out, const BakePlan &plan, unsigned threads)
    : plan_(plan), text_(out, threads) {
  size_t longestName = 0;
  for (const BakedItem &item : plan.items) {
    names_.push_back(csvField(item.name));
    longestName = std::max(longestName, names_.back().size());
  }
  rowRoom_ = kRowNumbers + longestName;
  framesPerPiece_ =
      std::max(1LL, kRowsPerPiece / static_cast<long long>(std::max<size_t>(names_.size(), 1)));
  text_.add("frame,time_s,item,x,y,z,h_deg,p_deg,b_deg,sx,sy,sz\n");
}

void CsvBakeWriter::take(const BakeBlock &block) {
  if (text_.threads() == 1) {
    // Made at once, while the block is there.
    text_.add([&](hostsim::TextSink &out) { rows(block, 0, block.frames, out); });
    return;
  }
  // The pieces are made after take() returns, from a copy of the block.
  auto motion = std::make_shared<const std::vector<hostsim::LocalMotion>>(
      block.motion, block.motion + plan_.items.size() * static_cast<size_t>(block.frames));
  for (long long from = 0; from < block.frames; from += framesPerPiece_) {
    long long to = std::min(block.frames, from + framesPerPiece_);
    text_.add([this, motion, copy = BakeBlock{block.first, block.frames, motion->data()}, from,
               to](hostsim::TextSink &out) { rows(copy, from, to, out); });
  }
}

void CsvBakeWriter::finish() {
  text_.finish();
}

void CsvBakeWriter::rows(const BakeBlock &block, long long from, long long to,
                         hostsim::TextSink &out) const {
  const size_t size = std::max(kBufferSize, 2 * rowRoom_);
  std::unique_ptr<char[]> buffer(new char[size]);
  char *const begin = buffer.get();
  char *const limit = begin + size - rowRoom_;
  char *at = begin;
  auto number = [&at](double value) {
    *at++ = ',';
    at = hostsim::shortestText(at, value);
  };
  for (long long f = from; f < to; ++f) {
    // "frame,time," is the same for the frame's every row.
    char start[2 * hostsim::kNumberTextSize + 2];
    char *end =
        std::to_chars(start, start + hostsim::kNumberTextSize, plan_.range.frame(block.first + f))
            .ptr;
    *end++ = ',';
    end = hostsim::shortestText(end, plan_.time(block.first + f));
    size_t startSize = static_cast<size_t>(end - start);
    for (size_t i = 0; i < names_.size(); ++i) {
      if (at > limit) {
        out.write(begin, static_cast<size_t>(at - begin));
        at = begin;
      }
      const hostsim::LocalMotion &m = block.at(i, f);
      std::memcpy(at, start, startSize);
      at += startSize;
      *at++ = ',';
      std::memcpy(at, names_[i].data(), names_[i].size());
      at += names_[i].size();
      for (double v : m.position) number(v);
      for (double v : m.rotation) number(v * kDegreesPerRadian);
      for (double v : m.scale) number(v);
      *at++ = '\n';
    }
  }
  out.write(begin, static_cast<size_t>(at - begin));
}

}  // namespace tools
