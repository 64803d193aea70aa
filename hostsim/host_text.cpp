/*
 * Converts Windows-1252 text to UTF-8 one byte at a time, looking up 0x80 to 0x9F in a table and
 * taking every other byte as its own code point.
 */
#include "hostsim/host_text.h"

#include <cstdint>

namespace hostsim {

namespace {

// Windows-1252's characters for 0x80 to 0x9F; 0xfffd where it has none.
constexpr uint16_t kHigh[32] = {
    0x20ac, 0xfffd, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xfffd, 0x017d, 0xfffd, 0xfffd, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0xfffd, 0x017e, 0x0178,
};

void appendUtf8(std::string &out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // Two bytes, with the low six bits in the second: 0xe9 gives 0xc3 0xa9.
    out += static_cast<char>(0xc0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out += static_cast<char>(0xe0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  }
}

}  // namespace

std::string utf8FromHostText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char byte : text) {
    // Where char is signed, bytes from 0x80 up would be negative and miss the table.
    auto c = static_cast<unsigned char>(byte);
    appendUtf8(out, c >= 0x80 && c < 0xa0 ? kHigh[c - 0x80] : c);
  }
  return out;
}

}  // namespace hostsim
