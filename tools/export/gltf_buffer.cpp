/*
 * Appends numbers and bytes to a growing glTF buffer and records the views and accessors that
 * describe them. A caller aligns, opens a view at the current end, adds accessors with their data,
 * and closes the view with endView. Offsets come from the running size, which counts spilled bytes
 * too, so they hold wherever the bytes now lie.
 */
#include "tools/export/gltf_buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tools {

namespace {

static_assert(sizeof(float) == 4);

// glTF buffers are little-endian whatever the machine.
void littleEndian(uint32_t word, unsigned char *out) {
  for (int b = 0; b < 4; ++b) out[b] = static_cast<unsigned char>(word >> (8 * b));
}

}  // namespace

int gltfType(size_t width) {
  switch (width) {
    case 1:
      return TINYGLTF_TYPE_SCALAR;
    case 2:
      return TINYGLTF_TYPE_VEC2;
    case 3:
      return TINYGLTF_TYPE_VEC3;
    default:
      return TINYGLTF_TYPE_VEC4;
  }
}

GltfBuffer::GltfBuffer(tinygltf::Model &model, const std::string &spillFolder)
    : model_(model), spillFolder_(spillFolder) {}

// A full piece is spilled when the next byte arrives, not when it fills up. The scratch file
// therefore holds whole pieces alone, and the last piece, full or not, stays in memory to follow
// them.
void GltfBuffer::append(const void *data, size_t size) {
  const auto *bytes = static_cast<const char *>(data);
  while (size > 0) {
    if (pieces_.empty() || pieces_.back().size() == kPiece) {
      if (!spillFolder_.empty() && !pieces_.empty()) {
        if (!spilled_) spilled_ = std::make_shared<hostsim::ScratchFile>(spillFolder_);
        spilled_->append(pieces_.back().data(), kPiece);
        pieces_.back().clear();
      } else {
        pieces_.emplace_back();
        pieces_.back().reserve(kPiece);
      }
    }
    size_t room = std::min(size, kPiece - pieces_.back().size());
    pieces_.back().append(bytes, room);
    bytes += room;
    size -= room;
    size_ += room;
  }
}

void GltfBuffer::align() {
  static const char zeros[4] = {};
  // A size of 6 gets two zeros and becomes 8; a size of 8 is left as it is.
  if (size_ % 4 != 0) append(zeros, 4 - size_ % 4);
}

int GltfBuffer::view(size_t start, int target) {
  tinygltf::BufferView view;
  // The length stays unset until endView, as the data is appended after the view is made.
  view.buffer = 0;
  view.byteOffset = start;
  view.target = target;
  model_.bufferViews.push_back(view);
  return static_cast<int>(model_.bufferViews.size() - 1);
}

void GltfBuffer::endView(int view) {
  tinygltf::BufferView &v = model_.bufferViews[static_cast<size_t>(view)];
  v.byteLength = size_ - v.byteOffset;
}

int GltfBuffer::accessor(int view, int componentType, int type, size_t count,
                         std::vector<double> low, std::vector<double> high) {
  tinygltf::Accessor accessor;
  accessor.bufferView = view;
  // Relative to the view, and taken from the current end: the accessor has to be made before its
  // data is appended.
  accessor.byteOffset = size_ - model_.bufferViews[static_cast<size_t>(view)].byteOffset;
  accessor.componentType = componentType;
  accessor.type = type;
  accessor.count = count;
  accessor.minValues = std::move(low);
  accessor.maxValues = std::move(high);
  if (accessors_ > 0) accessorsJson_ += ',';
  accessorsJson_ += accessorJson(accessor);
  return static_cast<int>(accessors_++);
}

int GltfBuffer::floats(const float *values, size_t count, size_t width, int type, int view,
                       bool bounds) {
  std::vector<double> low, high;
  if (bounds && count > 0) {
    low.assign(width, std::numeric_limits<double>::infinity());
    high.assign(width, -std::numeric_limits<double>::infinity());
    // The values are interleaved, so i % width picks the component whose bound is widened.
    for (size_t i = 0; i < count * width; ++i) {
      low[i % width] = std::min<double>(low[i % width], values[i]);
      high[i % width] = std::max<double>(high[i % width], values[i]);
    }
  }
  int index =
      accessor(view, TINYGLTF_COMPONENT_TYPE_FLOAT, type, count, std::move(low), std::move(high));
  unsigned char word[4];
  for (size_t i = 0; i < count * width; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &values[i], sizeof bits);
    littleEndian(bits, word);
    append(word, 4);
  }
  return index;
}

int GltfBuffer::indices(const std::vector<uint32_t> &values, int view) {
  // 65535 itself needs the wide form, since glTF keeps the highest value of an index type for
  // primitive restart. Three short indices take 6 bytes, so align has to come before the next
  // view.
  bool small = std::all_of(values.begin(), values.end(), [](uint32_t v) { return v < 65535; });
  int index = accessor(
      view, small ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT : TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
      TINYGLTF_TYPE_SCALAR, values.size());
  unsigned char word[4];
  for (uint32_t v : values) {
    littleEndian(v, word);
    append(word, small ? 2 : 4);
  }
  return index;
}

}  // namespace tools
