/*
 * Turns blocks of baked motion into CSV text. CsvRows prepares each item's id and name once and
 * formats rows straight into raw buffers sized by rowRoom_; CsvBakeWriter decides whether a block
 * is formatted in one go or cut into pieces for threads. Everything passes through text_, which
 * receives the header in the constructor, then the blocks or ready-made rows in the order they are
 * given, and is completed by finish().
 */
#include "tools/bake/bake_csv.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

#include "hostsim/scene/angle_units.h"
#include "hostsim/text/host_text.h"
#include "hostsim/text/number_text.h"
#include "tools/session/item_id.h"

namespace tools {

namespace {

using hostsim::kDegreesPerRadian;

// Rows are made in a buffer of about this size and handed on when it fills.
constexpr size_t kBufferSize = 1 << 20;
// The longest row but for its id and name: frame, time and nine numbers, each with a comma.
constexpr size_t kRowNumbers = 11 * (hostsim::kNumberTextSize + 1) + 16;
// Rows of a piece made on a thread of its own: about 400 KB of text.
constexpr long long kRowsPerPiece = 4096;

}  // namespace

// Quotes are doubled inside the quoted form, so the name a,"b" is written as "a,""b""".
std::string csvField(const std::string &text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

CsvRows::CsvRows(const BakePlan &plan) : plan_(plan) {
  size_t longestName = 0;
  for (const BakedItem &item : plan.items) {
    // The id and the name are joined here with their comma, so a row copies both in one step and
    // the longest of them bounds the room a row needs.
    names_.push_back(hexItemId(item.item) + "," + csvField(hostsim::hostTextToUtf8(item.name)));
    longestName = std::max(longestName, names_.back().size());
  }
  rowRoom_ = kRowNumbers + longestName;
}

// The text is made once per frame and shared by all its rows. It ends after the time without a
// comma; row() adds that one.
std::string_view CsvRows::frameStart(long long index, char *out) const {
  char *end = std::to_chars(out, out + hostsim::kNumberTextSize, plan_.range.frame(index)).ptr;
  *end++ = ',';
  end = hostsim::shortestText(end, plan_.time(index));
  return std::string_view(out, static_cast<size_t>(end - out));
}

// Nothing here checks for space: callers must leave rowRoom_ bytes at `at`.
char *CsvRows::row(char *at, std::string_view start, size_t item,
                   const hostsim::LocalMotion &m) const {
  // The comma goes before each number, so the last one is followed directly by the line end.
  auto number = [&at](double value) {
    *at++ = ',';
    at = hostsim::shortestText(at, value);
  };
  std::memcpy(at, start.data(), start.size());
  at += start.size();
  *at++ = ',';
  std::memcpy(at, names_[item].data(), names_[item].size());
  at += names_[item].size();
  for (double v : m.position) number(v);
  for (double v : m.rotation) number(v * kDegreesPerRadian);
  for (double v : m.scale) number(v);
  *at++ = '\n';
  return at;
}

void CsvRows::write(const BakeBlock &block, long long from, long long to,
                    hostsim::TextSink &out) const {
  // Room for at least two of the longest rows keeps `limit` past the start of the buffer, even
  // when a name is longer than the usual buffer size.
  const size_t size = std::max(kBufferSize, 2 * rowRoom_);
  std::unique_ptr<char[]> buffer(new char[size]);
  char *const begin = buffer.get();
  char *const limit = begin + size - rowRoom_;
  char *at = begin;
  for (long long f = from; f < to; ++f) {
    char start[2 * hostsim::kNumberTextSize + 2];
    std::string_view startText = frameStart(block.first + f, start);
    for (size_t i = 0; i < names_.size(); ++i) {
      // Up to and including `limit` a whole row still fits; beyond it the buffer is handed on and
      // filled again from the start.
      if (at > limit) {
        out.write(begin, static_cast<size_t>(at - begin));
        at = begin;
      }
      at = row(at, startText, i, block.at(i, f));
    }
  }
  out.write(begin, static_cast<size_t>(at - begin));
}

char *CsvRows::frameRows(const BakeBlock &block, long long f, size_t first, size_t last,
                         char *at) const {
  char start[2 * hostsim::kNumberTextSize + 2];
  std::string_view startText = frameStart(block.first + f, start);
  for (size_t i = first; i < last; ++i) at = row(at, startText, i, block.at(i, f));
  return at;
}

CsvBakeWriter::CsvBakeWriter(hostsim::TextSink &out, const BakePlan &plan, unsigned threads)
    : plan_(plan), rows_(plan), text_(out, threads) {
  framesPerPiece_ =
      std::max(1LL, kRowsPerPiece / static_cast<long long>(std::max<size_t>(plan.items.size(), 1)));
  text_.add(kCsvHeader);
}

void CsvBakeWriter::take(const BakeBlock &block) {
  if (text_.threads() == 1) {
    // Made at once, while the block is there.
    text_.add([&](hostsim::TextSink &out) { rows_.write(block, 0, block.frames, out); });
    return;
  }
  // The pieces are made after take() returns, from a copy of the block.
  auto motion = std::make_shared<const std::vector<hostsim::LocalMotion>>(
      block.motion, block.motion + plan_.items.size() * static_cast<size_t>(block.frames));
  for (long long from = 0; from < block.frames; from += framesPerPiece_) {
    long long to = std::min(block.frames, from + framesPerPiece_);
    // Each piece gets the whole block with its own from and to, because at() computes positions
    // from the block's full frame count. The captured `this` requires the writer to stay in place
    // until the pieces are made.
    text_.add([this, motion, copy = BakeBlock{block.first, block.frames, motion->data()}, from,
               to](hostsim::TextSink &out) { rows_.write(copy, from, to, out); });
  }
}

void CsvBakeWriter::finish() {
  text_.finish();
}

}  // namespace tools
