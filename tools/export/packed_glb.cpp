/*
 * Splits a binary glTF into stretches of tightly packed floats and the bytes between them, and
 * feeds both to one PackedNumbers in file order. The container's heads are checked first, then its
 * JSON is parsed for float accessors, and their places become sorted runs that do not overlap. The
 * packing walks those runs with a single cursor, so it relies on that order. A file that fails a
 * check yields no runs and goes through whole as bytes.
 */
#include "tools/export/packed_glb.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "tools/export/packed_numbers.h"

namespace tools {

namespace {

using nlohmann::json;

constexpr size_t kFloat = 5126;

// A run of float32 words in the file, element after element.
struct FloatRun {
  // Counted from the start of the file, not of the binary chunk.
  size_t offset;
  size_t bytes;
  int components;
};

uint32_t word32(const std::string &bytes, size_t at) {
  const auto *b = reinterpret_cast<const unsigned char *>(bytes.data()) + at;
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

int componentsOf(const std::string &type) {
  static const std::map<std::string, int> kComponents = {
      {"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4}, {"MAT2", 4}, {"MAT3", 9}, {"MAT4", 16}};
  auto found = kComponents.find(type);
  return found == kComponents.end() ? 0 : found->second;
}

// Zero stands for an absent key and for a value that is not an unsigned integer, so a caller to
// whom 0 is meaningful must test for the key itself.
size_t sizeAt(const json &object, const char *key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_number_unsigned() ? found->get<size_t>() : 0;
}

// The float accessors that lie whole, tightly packed and word-aligned, in the
// binary chunk (`start`, `length` bytes), in the order of the file; one that
// overlaps another is left to stand as bytes.
std::vector<FloatRun> floatRuns(const json &document, size_t start, size_t length) {
  std::vector<FloatRun> runs;
  const json &views = document.value("bufferViews", json::array());
  for (const json &accessor : document.value("accessors", json::array())) {
    if (sizeAt(accessor, "componentType") != kFloat || accessor.contains("sparse")) continue;
    const auto type = accessor.find("type");
    const int components =
        type != accessor.end() && type->is_string() ? componentsOf(type->get<std::string>()) : 0;
    const size_t index = sizeAt(accessor, "bufferView");
    // A missing bufferView would read as index 0, a real view, hence the separate test.
    if (components == 0 || !accessor.contains("bufferView") || index >= views.size()) continue;
    const json &view = views[index];
    const size_t stride = sizeAt(view, "byteStride");
    // Elements must touch: a VEC3 passes with no stride or with 12, while a stride of 24 means
    // other data is interleaved.
    if (sizeAt(view, "buffer") != 0 || (stride != 0 && stride != 4u * components)) continue;
    const size_t offset = sizeAt(view, "byteOffset") + sizeAt(accessor, "byteOffset");
    const size_t bytes = sizeAt(accessor, "count") * 4u * components;
    if (bytes == 0 || offset % 4 != 0 ||
        sizeAt(accessor, "byteOffset") + bytes > sizeAt(view, "byteLength") ||
        offset + bytes > length)
      continue;
    runs.push_back({start + offset, bytes, components});
  }
  // Of overlapping runs the one that starts first is kept: after bytes 100 to 148, a run at 124 is
  // dropped and one at 148 stays.
  std::sort(runs.begin(), runs.end(),
            [](const FloatRun &a, const FloatRun &b) { return a.offset < b.offset; });
  std::vector<FloatRun> apart;
  for (const FloatRun &run : runs) {
    if (apart.empty() || apart.back().offset + apart.back().bytes <= run.offset)
      apart.push_back(run);
  }
  return apart;
}

// The float runs of a glb's binary chunk; none where the file is no glb this reads.
std::vector<FloatRun> floatRunsOf(const std::string &glb) {
  // The file header's 12 bytes and two chunk heads of 8 make the 28 that the reads below need.
  if (glb.size() < 28 || glb.compare(0, 4, "glTF") != 0 || word32(glb, 16) != 0x4E4F534A) return {};
  const size_t jsonLength = word32(glb, 12);
  const size_t binHead = 20 + jsonLength;
  if (jsonLength % 4 != 0 || binHead + 8 > glb.size() || word32(glb, binHead + 4) != 0x004E4942)
    return {};
  const size_t binLength = word32(glb, binHead);
  if (binHead + 8 + binLength > glb.size()) return {};
  // With exceptions off, malformed JSON gives a discarded value, which the object test turns away.
  json document =
      json::parse(glb.begin() + 20, glb.begin() + static_cast<long>(binHead), nullptr, false);
  if (!document.is_object()) return {};
  return floatRuns(document, binHead + 8, binLength);
}

}  // namespace

std::string packedGlb(const std::string &glb) {
  PackedNumbers packed;
  const std::string_view bytes(glb);
  size_t at = 0;
  // With one run of 48 bytes at 100 in a file of 200, this adds bytes 0 to 100, then 12 words, and
  // the tail after the loop adds 148 to 200.
  for (const FloatRun &run : floatRunsOf(glb)) {
    if (run.offset > at) packed.addBytes(bytes.substr(at, run.offset - at));
    packed.addWords32(bytes.substr(run.offset, run.bytes), run.components);
    at = run.offset + run.bytes;
  }
  if (at < glb.size()) packed.addBytes(bytes.substr(at));
  return packed.finish();
}

}  // namespace tools
