/*
 * Packs a worker's job into a flat run of bytes and reads it back. Fields carry no names or tags,
 * so encodeJob() and decodeJob() must handle the same fields in the same order, and a change to
 * one needs the same change in the other.
 */
#include "tools/bake/bake_wire.h"

#include <cstring>

#include "tools/commands.h"

namespace tools {

namespace {

// Each number takes eight bytes and each text its length first, so "ab" takes ten.
class Writer {
 public:
  void number(uint64_t value) { bytes_.append(reinterpret_cast<const char *>(&value), 8); }
  void text(const std::string &value) {
    number(value.size());
    bytes_ += value;
  }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  uint64_t number() {
    uint64_t value = 0;
    need(8);
    std::memcpy(&value, bytes_.data() + at_, 8);
    at_ += 8;
    return value;
  }
  std::string text() {
    uint64_t size = number();
    need(size);
    std::string value(bytes_.substr(at_, size));
    at_ += size;
    return value;
  }
  bool done() const { return at_ == bytes_.size(); }

 private:
  void need(uint64_t size) const {
    // Compares with what is left instead of adding to at_, as a huge size read from the bytes
    // could wrap the sum. at_ never passes the end, so the subtraction cannot wrap.
    if (size > bytes_.size() - at_) throw CommandError("a bake worker's job is cut short");
  }
  std::string_view bytes_;
  size_t at_ = 0;
};

// Negative values survive the trip: -5 travels as 2^64 - 5, and narrow() gives -5 again.
uint64_t wide(long long value) {
  return static_cast<uint64_t>(static_cast<int64_t>(value));
}
long long narrow(uint64_t value) {
  return static_cast<long long>(static_cast<int64_t>(value));
}

}  // namespace

std::string encodeJob(const BakeJob &job) {
  Writer out;
  out.text(job.scenePath);
  out.text(job.modulePath);
  out.number(job.sceneSize);
  out.number(job.sceneFromFile ? 1 : 0);
  out.number(wide(job.sceneWritten));
  out.number(wide(job.range.first));
  out.number(wide(job.range.last));
  out.number(wide(job.range.step));
  out.number(wide(job.blockFrames));
  out.number(job.items.size());
  for (ItemId item : job.items) out.number(item);
  out.number(job.runs.size());
  for (uint32_t run : job.runs) out.number(run);
  out.number(job.motion ? 1 : 0);
  out.number(job.csv ? 1 : 0);
  out.number(wide(job.parent));
  out.number(job.belowParent ? 1 : 0);
  return out.take();
}

BakeJob decodeJob(std::string_view bytes) {
  Reader in(bytes);
  BakeJob job;
  job.scenePath = in.text();
  job.modulePath = in.text();
  job.sceneSize = in.number();
  job.sceneFromFile = in.number() != 0;
  job.sceneWritten = narrow(in.number());
  job.range.first = static_cast<int>(narrow(in.number()));
  job.range.last = static_cast<int>(narrow(in.number()));
  job.range.step = static_cast<int>(narrow(in.number()));
  job.blockFrames = narrow(in.number());
  uint64_t items = in.number();
  // Each item takes eight bytes, so 80 bytes cannot hold more than 10; a larger count is refused
  // before the list grows.
  if (items > bytes.size() / 8) throw CommandError("a bake worker's job is cut short");
  for (uint64_t i = 0; i < items; ++i) job.items.push_back(static_cast<ItemId>(in.number()));
  uint64_t runs = in.number();
  if (runs > bytes.size() / 8) throw CommandError("a bake worker's job is cut short");
  uint64_t inRuns = 0;
  for (uint64_t r = 0; r < runs; ++r) {
    uint64_t run = in.number();
    // A run covers at least one item and no more than the job has.
    if (run == 0 || run > items) throw CommandError("a bake worker's job does not read as one");
    inRuns += run;
    job.runs.push_back(static_cast<uint32_t>(run));
  }
  job.motion = in.number() != 0;
  job.csv = in.number() != 0;
  job.parent = static_cast<int64_t>(in.number());
  job.belowParent = in.number() != 0;
  // Bytes left over are refused too. The run lengths must add up to the item count, as 2 and 1 do
  // for three items, because the worker steps through its items by them when it makes CSV rows.
  if (!in.done() || job.range.step < 1 || job.range.last < job.range.first || job.blockFrames < 1 ||
      inRuns != items) {
    throw CommandError("a bake worker's job does not read as one");
  }
  return job;
}

}  // namespace tools
