/*
 * Turns raw bytes into padded base64 text; the number overloads first lay their values out as
 * little-endian bytes and then go through the same encoder.
 */
#include "tools/export/base64.h"

#include <cstdint>
#include <cstring>

namespace tools {

std::string base64(const std::string &bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Through unsigned char, since a negative char would sign-extend and spill ones over the other
  // bytes of the group.
  auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    for (int s = 18; s >= 0; s -= 6) out += kDigits[group >> s & 63];
  }
  // One or two bytes left over are padded with zero bits: "Ma" (4D 61) gives the digits 19, 22 and
  // 4, so "TWE=".
  if (i + 1 == bytes.size()) {
    uint32_t group = byte(i) << 16;
    out += kDigits[group >> 18 & 63];
    out += kDigits[group >> 12 & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    uint32_t group = byte(i) << 16 | byte(i + 1) << 8;
    out += kDigits[group >> 18 & 63];
    out += kDigits[group >> 12 & 63];
    out += kDigits[group >> 6 & 63];
    out += '=';
  }
  return out;
}

std::string doublesBase64(const std::vector<double> &values) {
  std::string bytes;
  bytes.reserve(values.size() * 8);
  for (double value : values) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Shifting the bits out low byte first gives the same text on a machine of either byte order.
    for (int b = 0; b < 8; ++b) bytes += static_cast<char>(bits >> (8 * b) & 0xFF);
  }
  return base64(bytes);
}

std::string floatsBase64(const std::vector<float> &values) {
  std::string bytes;
  bytes.reserve(values.size() * 4);
  for (float value : values) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int b = 0; b < 4; ++b) bytes += static_cast<char>(bits >> (8 * b) & 0xFF);
  }
  return base64(bytes);
}

}  // namespace tools
