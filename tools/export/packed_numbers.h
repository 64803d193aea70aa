// Arrays of numbers packed small for the viewer page, every bit kept, and
// deflated (zlib's format, which the browser's DecompressionStream inflates).
// web/src/data.js unpacks them.
//
// Inflated, the block is one array after another, each
//   u32 elements, u8 width (1, 4 or 8 bytes), u8 components,
//   u8 order per component, then width * components * elements bytes:
//   byte plane after byte plane (byte 0 of every word first), each plane
//   component after component, each component element after element.
// An array stands for elements * components words, element after element, as
// a little-endian buffer holds them. A component of order 0 holds its words as
// they are; one of order K its words' K-th differences from element to element
// (as unsigned integers, wrapping, counting from zeros before the first),
// zigzagged so that small negative differences are small too. Smooth motion
// has small third differences, whose high bytes are zeros deflate all but
// drops; each component takes the order that makes its words smallest.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct z_stream_s;

namespace tools {

class PackedNumbers {
 public:
  PackedNumbers();
  ~PackedNumbers();
  PackedNumbers(const PackedNumbers &) = delete;
  PackedNumbers &operator=(const PackedNumbers &) = delete;

  // `values`: elements * components, element after element.
  void addDoubles(const std::vector<double> &values, int components);
  void addFloats(const std::vector<float> &values, int components);
  // Little-endian 32-bit words (a glb's floats), elements * components of them.
  void addWords32(std::string_view bytes, int components);
  // Bytes kept as they are.
  void addBytes(std::string_view bytes);
  // The deflated block; nothing can be added after.
  std::string finish();

 private:
  template <typename Word>
  void addWords(const std::vector<Word> &words, int components);
  void write(std::string_view bytes);
  void deflateOut(int flush);

  struct EndStream {
    void operator()(z_stream_s *stream) const;
  };
  std::unique_ptr<z_stream_s, EndStream> stream_;
  std::string out_;
};

}  // namespace tools
