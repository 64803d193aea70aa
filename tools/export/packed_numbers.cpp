/*
 * Turns arrays of numbers into byte planes of differences and deflates them as they arrive into
 * one growing string. Doubles, floats and raw 32-bit words become unsigned words and share one
 * path, which codes each component by itself; plain bytes skip the coding and get only a head.
 * Each array's head is written directly before its body, since nothing else marks where an array
 * begins. Finishing ends the zlib stream, and the null stream pointer then makes later calls
 * throw.
 */
#include "tools/export/packed_numbers.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "hostsim/diagnostics.h"

namespace tools {

namespace {

constexpr int kMaxOrder = 3;
constexpr int kLevel = 6;

// Zero is answered apart because __builtin_clzll is undefined for it; 20 gives 5.
int bitsOf(uint64_t word) {
  return word == 0 ? 0 : 64 - __builtin_clzll(word);
}

// The sign moves to the lowest bit: 1 becomes 2, -1 becomes 1 and -2 becomes 3. The signed right
// shift gives all ones for a negative difference and zero otherwise.
template <typename Word>
Word zigzag(Word difference) {
  using Signed = std::make_signed_t<Word>;
  constexpr int kSignBit = static_cast<int>(sizeof(Word)) * 8 - 1;
  return static_cast<Word>(difference << 1) ^
         static_cast<Word>(static_cast<Signed>(difference) >> kSignBit);
}

template <typename Word>
struct Coded {
  int order = 0;
  std::vector<Word> words;
};

// One component's words at the order that makes them smallest (the sum of
// their significant bits); the lower order where two tie.
template <typename Word>
Coded<Word> codedComponent(std::vector<Word> words) {
  uint64_t bestCost = 0;
  for (Word w : words) bestCost += static_cast<uint64_t>(bitsOf(w));
  Coded<Word> best{0, words};
  // Differences stay unzigzagged here, since each order is taken from the one before. For 10, 12,
  // 14, 16 the costs are 17 bits as they are, then 14, 9 and 16; order 2 wins with 20, 15, 0, 0.
  std::vector<Word> differences = std::move(words);
  std::vector<Word> zigzagged(differences.size());
  for (int order = 1; order <= kMaxOrder; ++order) {
    Word before = 0;
    uint64_t cost = 0;
    for (size_t e = 0; e < differences.size(); ++e) {
      Word w = differences[e];
      differences[e] = static_cast<Word>(w - before);
      before = w;
      zigzagged[e] = zigzag(differences[e]);
      cost += static_cast<uint64_t>(bitsOf(zigzagged[e]));
    }
    // Strictly less, so that a tie keeps the lower order.
    if (cost < bestCost) {
      bestCost = cost;
      best.order = order;
      best.words = zigzagged;
    }
  }
  return best;
}

// Shifting rather than copying memory gives the same bytes on a machine of either byte order.
void appendLittleEndian(std::string &out, uint64_t value, int bytes) {
  for (int b = 0; b < bytes; ++b) out += static_cast<char>(value >> (8 * b) & 0xFF);
}

// The count must fit its four bytes, so a longer array throws instead of wrapping. Three
// components make a head of 9 bytes.
std::string arrayHead(size_t elements, int width, const std::vector<int> &orders) {
  if (elements > std::numeric_limits<uint32_t>::max())
    throw hostsim::Fault("an array of " + std::to_string(elements) +
                         " elements is more than the page's data holds");
  std::string head;
  appendLittleEndian(head, elements, 4);
  head += static_cast<char>(width);
  head += static_cast<char>(orders.size());
  for (int order : orders) head += static_cast<char>(order);
  return head;
}

}  // namespace

void PackedNumbers::EndStream::operator()(z_stream_s *stream) const {
  deflateEnd(stream);
  delete stream;
}

PackedNumbers::PackedNumbers() : stream_(new z_stream_s{}) {
  if (deflateInit(stream_.get(), kLevel) != Z_OK) {
    stream_.reset();
    throw hostsim::Fault("zlib could not start to deflate the page's data");
  }
}

PackedNumbers::~PackedNumbers() = default;

// The component count is held to 1 to 255 because the head stores it in one byte, and the words
// must fill whole elements. No words at all is valid and writes a head with an empty body.
template <typename Word>
void PackedNumbers::addWords(const std::vector<Word> &words, int components) {
  if (components < 1 || components > 255 || words.size() % static_cast<size_t>(components) != 0)
    throw hostsim::Fault("an array of " + std::to_string(words.size()) + " numbers in " +
                         std::to_string(components) + " components cannot be packed");
  const size_t count = static_cast<size_t>(components);
  const size_t elements = words.size() / count;
  constexpr int kWidth = static_cast<int>(sizeof(Word));
  std::vector<Coded<Word>> coded;
  std::vector<int> orders;
  for (size_t c = 0; c < count; ++c) {
    std::vector<Word> column(elements);
    // With three components, component 1 of two elements comes from words 1 and 4.
    for (size_t e = 0; e < elements; ++e) column[e] = words[e * count + c];
    coded.push_back(codedComponent(std::move(column)));
    orders.push_back(coded.back().order);
  }
  std::string body(static_cast<size_t>(kWidth) * words.size(), '\0');
  char *at = body.data();
  // The plane is the outer loop, so the high bytes of all components lie together, where small
  // differences leave long runs of zeros.
  for (int b = 0; b < kWidth; ++b) {
    for (const Coded<Word> &component : coded) {
      for (Word w : component.words) *at++ = static_cast<char>(w >> (8 * b) & 0xFF);
    }
  }
  write(arrayHead(elements, kWidth, orders));
  write(body);
}

void PackedNumbers::addDoubles(const std::vector<double> &values, int components) {
  std::vector<uint64_t> words(values.size());
  // Copying the bits keeps negative zero and NaN payloads exact; the test avoids handing memcpy a
  // null pointer from an empty vector.
  if (!values.empty()) std::memcpy(words.data(), values.data(), values.size() * sizeof(double));
  addWords(words, components);
}

void PackedNumbers::addFloats(const std::vector<float> &values, int components) {
  std::vector<uint32_t> words(values.size());
  if (!values.empty()) std::memcpy(words.data(), values.data(), values.size() * sizeof(float));
  addWords(words, components);
}

void PackedNumbers::addWords32(std::string_view bytes, int components) {
  std::vector<uint32_t> words(bytes.size() / 4);
  if (words.size() * 4 != bytes.size())
    throw hostsim::Fault(std::to_string(bytes.size()) + " bytes are no whole 32-bit words");
  for (size_t i = 0; i < words.size(); ++i) {
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data()) + 4 * i;
    words[i] = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
               static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
  }
  addWords(words, components);
}

void PackedNumbers::addBytes(std::string_view bytes) {
  // One component of width 1 at order 0, so the element count is the byte count and the same
  // 32-bit limit applies.
  write(arrayHead(bytes.size(), 1, {0}));
  write(bytes);
}

void PackedNumbers::write(std::string_view bytes) {
  if (!stream_) throw hostsim::Fault("the page's data was added to after it was finished");
  // zlib counts its input in a uInt, narrower than size_t on 64-bit systems, so longer input goes
  // in pieces of at most 1 GiB.
  constexpr size_t kChunk = size_t{1} << 30;
  while (!bytes.empty()) {
    size_t size = bytes.size() < kChunk ? bytes.size() : kChunk;
    stream_->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    stream_->avail_in = static_cast<uInt>(size);
    deflateOut(Z_NO_FLUSH);
    bytes.remove_prefix(size);
  }
}

// Output space left over means zlib has taken all its input, so write may move past the piece. A
// full buffer may hide more output and calls for another round; finishing also goes on until zlib
// reports the stream's end. A round with nothing left to do returns Z_BUF_ERROR, which is
// harmless, so only Z_STREAM_ERROR throws.
void PackedNumbers::deflateOut(int flush) {
  char buffer[1 << 16];
  int result = Z_OK;
  do {
    stream_->next_out = reinterpret_cast<Bytef *>(buffer);
    stream_->avail_out = sizeof buffer;
    result = deflate(stream_.get(), flush);
    if (result == Z_STREAM_ERROR) throw hostsim::Fault("zlib failed to deflate the page's data");
    out_.append(buffer, sizeof buffer - stream_->avail_out);
  } while (stream_->avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
}

std::string PackedNumbers::finish() {
  if (!stream_) throw hostsim::Fault("the page's data was finished twice");
  deflateOut(Z_FINISH);
  // Dropping the stream frees zlib's state through EndStream and marks the object finished, which
  // write and a second finish test for.
  stream_.reset();
  return std::move(out_);
}

}  // namespace tools
