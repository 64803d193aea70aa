// The numbers the viewer page carries packed: every bit of every word comes
// back, whatever the words (NaNs, signed zeros, differences that wrap), smooth
// motion and constant channels pack small, and a glb comes back byte for byte.
// The page's own decoder is held to the same files by
// web/test/viewer_packing.test.mjs; here a reader of the format as
// packed_numbers.h writes it stands in for it.
#include "tools/export/packed_numbers.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tools/export/gltf_export.h"
#include "tools/export/packed_glb.h"
#include "tools/session/scene_session.h"

namespace {

// Checks packed numbers by undoing the packing and comparing bytes with what went in. A block is
// first inflated, then cut into its arrays, whose byte planes and differences are turned back into
// little-endian words. The tests compare byte strings instead of numbers, because a NaN is unequal
// to itself and -0.0 equals 0.0. Two tests feed PackedNumbers directly, one for exactness and one
// for size, and the last sends a whole glb through packedGlb and joins the arrays in the order
// they come.
std::string inflated(const std::string &deflated) {
  z_stream stream{};
  EXPECT_EQ(inflateInit(&stream), Z_OK);
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(deflated.data()));
  stream.avail_in = static_cast<uInt>(deflated.size());
  std::string out;
  char buffer[1 << 14];
  int result = Z_OK;
  // Z_OK means progress was made and more may follow. A cut-off stream ends the loop too: with no
  // input left, inflate makes no progress and returns Z_BUF_ERROR, which the check for
  // Z_STREAM_END then reports.
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef *>(buffer);
    stream.avail_out = sizeof buffer;
    result = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
  }
  EXPECT_EQ(result, Z_STREAM_END);
  inflateEnd(&stream);
  return out;
}

struct Unpacked {
  int width;
  int components;
  // One per component: how many times its words were differenced. Order 0 means the words are
  // stored as they are.
  std::vector<int> orders;
  std::string bytes;  // the words, little-endian
};

// Each array of a block: its words from their byte planes, each component
// summed over as many times as its order says.
std::vector<Unpacked> unpacked(const std::string &deflated) {
  const std::string block = inflated(deflated);
  const auto byte = [&](size_t at) {
    return static_cast<uint64_t>(static_cast<unsigned char>(block[at]));
  };
  std::vector<Unpacked> arrays;
  size_t at = 0;
  while (at < block.size()) {
    // An array starts with its element count in four bytes, low byte first, then one byte of
    // width, one of component count and one order byte per component. With six components the body
    // therefore starts 12 bytes in.
    const size_t elements = byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24;
    Unpacked array{static_cast<int>(byte(at + 4)), static_cast<int>(byte(at + 5)), {}, {}};
    const size_t width = static_cast<size_t>(array.width);
    const size_t components = static_cast<size_t>(array.components);
    for (size_t c = 0; c < components; ++c)
      array.orders.push_back(static_cast<int>(byte(at + 6 + c)));
    const size_t body = at + 6 + components;
    // Moving on to the next array before the body is read lets the check below cover every plane
    // byte this array will ask for.
    at = body + width * components * elements;
    if (at > block.size()) {
      ADD_FAILURE() << "the block ends inside an array";
      return arrays;
    }
    // Shifting a 64-bit word by 64 is undefined, so width 8 gets its full mask separately. Width 4
    // gives 0xFFFFFFFF.
    const uint64_t mask = width == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * width)) - 1;
    array.bytes.assign(width * components * elements, '\0');
    for (size_t c = 0; c < components; ++c) {
      // The sums start at zero, so the first stored word carries the whole first value and needs
      // no case of its own.
      std::vector<uint64_t> sums(static_cast<size_t>(array.orders[c]), 0);
      for (size_t e = 0; e < elements; ++e) {
        uint64_t word = 0;
        // Planes run by byte, then by component, each holding one byte of every element. With six
        // components, byte 1 of component 2 is plane 1 * 6 + 2 = 8, which starts 8 * elements into
        // the body.
        for (size_t b = 0; b < width; ++b)
          word |= byte(body + (b * components + c) * elements + e) << (8 * b);
        // Differences are stored with the sign in the lowest bit, so small ones of either sign
        // have zero high bytes: 0, 1, 2, 3 stand for 0, -1, 1, -2. Order 0 words are not
        // differences and skip this step.
        if (!sums.empty()) word = ((word >> 1) ^ (0 - (word & 1))) & mask;
        // The highest difference is summed first and each sum feeds the one below it. With order
        // 2, the differences 5, -2, 0 leave sums[1] at 5, 3, 3 and sums[0] at 5, 8, 11, which are
        // the words. The mask makes the sums wrap at the word's width, undoing differences that
        // wrapped.
        for (size_t k = sums.size(); k-- > 0;) word = sums[k] = (sums[k] + word) & mask;
        for (size_t b = 0; b < width; ++b)
          array.bytes[(e * components + c) * width + b] = static_cast<char>(word >> (8 * b) & 0xFF);
      }
    }
    arrays.push_back(std::move(array));
  }
  return arrays;
}

// Bits as the number they are (uint64_t: a double; uint32_t: a float), and back.
template <typename Number, typename Bits>
Number fromBits(Bits bits) {
  static_assert(sizeof(Number) == sizeof(Bits));
  Number value;
  // Copying the memory keeps the bit pattern, where a cast would convert the value.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Bits is named by the caller and must be as wide as Number, or fromBits does not compile.
// Shifting puts the low byte first whatever the byte order of the machine.
template <typename Bits, typename Number>
std::string littleEndian(const std::vector<Number> &values) {
  std::string bytes;
  for (Number value : values) {
    Bits bits = fromBits<Bits>(value);
    for (size_t b = 0; b < sizeof bits; ++b) bytes += static_cast<char>(bits >> (8 * b) & 0xFF);
  }
  return bytes;
}

TEST(PackedNumbers, EveryBitComesBackWhateverTheWords) {
  using limits = std::numeric_limits<double>;
  const std::vector<double> odd = {0.0,
                                   -0.0,
                                   1,
                                   -1,
                                   limits::max(),
                                   -limits::max(),
                                   limits::denorm_min(),
                                   -limits::denorm_min(),
                                   limits::infinity(),
                                   -limits::infinity(),
                                   limits::quiet_NaN(),
                                   fromBits<double>(uint64_t{0x7FF0000000000001}),
                                   fromBits<double>(~uint64_t{0}),
                                   0.1};
  // Read as signed words, the two values are 2^63 - 1 and -2^52 - 1, so a step down is -2^63 -
  // 2^52, below the lowest 64-bit signed number.
  std::vector<double> wrapping;  // differences past what a signed word holds
  for (int i = 0; i < 40; ++i)
    wrapping.push_back(i % 2 ? -limits::max() : fromBits<double>(uint64_t{0x7FFFFFFFFFFFFFFF}));
  std::vector<double> motion;  // smooth curves and steps, X Y Z H P B per frame
  for (int f = 0; f < 300; ++f) {
    const double t = f / 30.0;
    for (double v : {std::sin(t) * 3, 2.5, t * 0.25, f < 100 ? 0.0 : 1.5, -t * t * 0.01,
                     std::cos(t * 7) * 1e-9})
      motion.push_back(v);
  }
  const std::vector<float> floats = {0.0f,
                                     -0.0f,
                                     1.5f,
                                     -std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::infinity(),
                                     fromBits<float>(uint32_t{0x7FC00001}),
                                     fromBits<float>(~uint32_t{0}),
                                     3.25f};
  // The length is given because the text holds a zero byte, where a plain C string would end.
  const std::string bytes("glTF\0\xff\x80 bytes", 13);

  tools::PackedNumbers packed;
  packed.addDoubles(odd, 1);
  // The same 14 values again, now as seven elements of two components, so each channel takes every
  // other value.
  packed.addDoubles(odd, 2);
  packed.addDoubles(wrapping, 1);
  packed.addDoubles(motion, 6);
  // An array without elements still takes its place in the block, with a width and component count
  // to read back.
  packed.addDoubles({}, 6);
  packed.addFloats(floats, 3);
  // The same floats handed over as ready-made bytes must give the same words as addFloats, so both
  // are held to singles below.
  packed.addWords32(littleEndian<uint32_t>(floats), 1);
  packed.addBytes(bytes);
  const std::vector<Unpacked> arrays = unpacked(packed.finish());
  const std::string doubles = littleEndian<uint64_t>(odd);
  const std::string singles = littleEndian<uint32_t>(floats);
  const struct {
    std::string bytes;
    int width, components;
  } expected[] = {{doubles, 8, 1},
                  {doubles, 8, 2},
                  {littleEndian<uint64_t>(wrapping), 8, 1},
                  {littleEndian<uint64_t>(motion), 8, 6},
                  {"", 8, 6},
                  {singles, 4, 3},
                  {singles, 4, 1},
                  {bytes, 1, 1}};
  // Must stop the test on a mismatch, since the loop indexes expected by the same count and
  // arrays[3] is read after it.
  ASSERT_EQ(arrays.size(), std::size(expected));
  for (size_t i = 0; i < arrays.size(); ++i) {
    SCOPED_TRACE("array " + std::to_string(i));
    EXPECT_EQ(arrays[i].width, expected[i].width);
    EXPECT_EQ(arrays[i].components, expected[i].components);
    // EXPECT_TRUE keeps the raw bytes out of the failure message.
    EXPECT_TRUE(arrays[i].bytes == expected[i].bytes);
  }
  // Array 3 is the motion. A second difference would cost its constant and its step an extra
  // nonzero word: the constant v would become v, -v, 0 and so on, and a jump j would become j, -j.
  const std::vector<int> &orders = arrays[3].orders;
  EXPECT_EQ(orders[1], 1) << "a constant: its first word, then zeros";
  EXPECT_EQ(orders[3], 1) << "a step: zeros but for the jump";
  for (size_t curve : {0, 2, 4, 5}) EXPECT_GE(orders[curve], 2) << "channel " << curve;
  // finish closes the block, so anything added afterwards is refused.
  EXPECT_THROW(packed.addBytes("late"), hostsim::Fault);
  tools::PackedNumbers uneven;
  // Three values do not fill elements of two components, and six bytes are not a whole number of
  // 4-byte words.
  EXPECT_THROW(uneven.addDoubles({1, 2, 3}, 2), hostsim::Fault);
  EXPECT_THROW(uneven.addWords32("abcdef", 1), hostsim::Fault);
}

TEST(PackedNumbers, SmoothMotionAndConstantChannelsPackSmall) {
  // A thousand frames of six channels: a cubic curve, a constant, a slow
  // turn: as the host's keyed motion is, every bit of the doubles used.
  std::vector<double> motion;
  for (int f = 0; f < 1000; ++f) {
    const double t = f / 30.0;
    for (double v :
         {t * t * t * 0.001 - t, 4.0, std::sin(t / 5) / 3, t * 0.1, 0.0, std::cos(t / 3)})
      motion.push_back(v);
  }
  tools::PackedNumbers packed;
  packed.addDoubles(motion, 6);
  const size_t size = packed.finish().size();
  // The 6000 doubles take 48000 bytes, so the limit is 16000.
  EXPECT_LT(size, motion.size() * 8 / 3)
      << "packed to " << size << " bytes of " << motion.size() * 8;
  tools::PackedNumbers constant;
  constant.addDoubles(std::vector<double>(6000, 0.1234567890123), 6);
  // After the first element each channel is all zero differences, so 48000 bytes must shrink to
  // under 200.
  EXPECT_LT(constant.finish().size(), 200u);
}

TEST(PackedGlb, TheFileComesBackByteForByteWithItsFloatsAsNumbers) {
  tools::SceneSession session(VESTROW_SOURCE_DIR "/examples/arm-follow.lws", {});
  tools::SceneSamples samples = tools::sampleScene(session, {0, 200, 1});
  const std::string glb = tools::buildGltf(session, samples, tools::GltfForm::Binary).bytes();
  std::string back;
  size_t floatBytes = 0;
  for (const Unpacked &array : unpacked(tools::packedGlb(glb))) {
    // Joining the arrays gives the file only if packedGlb keeps them in file order, with nothing
    // between them left out.
    back += array.bytes;
    if (array.width == 4) floatBytes += array.bytes.size();
  }
  EXPECT_TRUE(back == glb);
  EXPECT_GT(floatBytes, glb.size() / 2) << "the key times and values packed as numbers";

  // What is no glb this reads comes back as bytes.
  std::string lying = glb;
  lying[12] = '\x7F';  // the JSON chunk longer than the file
  // Each of these must come back as width 1 arrays. For the empty string a block without arrays
  // passes as well, since nothing is then joined.
  for (const std::string &odd : {std::string(), std::string("glTF"), glb.substr(0, 40), lying}) {
    std::string again;
    for (const Unpacked &array : unpacked(tools::packedGlb(odd))) {
      EXPECT_EQ(array.width, 1);
      again += array.bytes;
    }
    EXPECT_TRUE(again == odd) << odd.size() << " bytes";
  }
}

}  // namespace
