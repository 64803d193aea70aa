#include "hostsim/text/printable.h"

#include <cstdint>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

namespace hostsim {

namespace {

void appendEscaped(std::string &out, std::string_view bytes) {
  for (char byte : bytes) {
    // Four characters and the terminator fill this exactly.
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(byte));
    out += hex;
  }
}

// The length of the valid UTF-8 sequence at `at` (2 to 4) with its character
// in `c`, or 0 when the bytes there are none.
size_t utf8Sequence(std::string_view s, size_t at, uint32_t &c) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(at);
  size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
  if (lead < 0xc2 || lead > 0xf4 || at + length > s.size()) return 0;
  // The shifted mask strips the length bits: for length 3 it is 0x0f, so lead 0xe2 leaves 2.
  c = lead & (0x7f >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xc0) != 0x80) return 0;
    c = (c << 6) | (byte(at + i) & 0x3f);
  }
  static const uint32_t kLowest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLowest[length] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return 0;
  return length;
}

bool isShown(uint32_t c) {
  if (c < 0x20 || (c >= 0x7f && c < 0xa0)) return false;
  if ((c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069)) return false;
  return true;
}

#ifdef _WIN32
bool isUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    uint32_t c = 0;
    size_t length = static_cast<unsigned char>(s[i]) < 0x80 ? 1 : utf8Sequence(s, i, c);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// The Windows tool is handed paths and arguments in the system's code page:
// text there that is no UTF-8 is that code page's, and reads as such. Empty
// when a byte is none of its characters.
std::string fromCodePage(std::string_view text) {
  int wide = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(),
                                 static_cast<int>(text.size()), nullptr, 0);
  if (wide <= 0) return {};
  std::wstring characters(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                      characters.data(), wide);
  int bytes =
      WideCharToMultiByte(CP_UTF8, 0, characters.data(), wide, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, characters.data(), wide, utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}
#endif

}  // namespace

std::string printable(std::string_view text) {
#ifdef _WIN32
  if (!isUtf8(text)) {
    std::string converted = fromCodePage(text);
    if (!converted.empty()) return printable(converted);
  }
#endif
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    uint32_t c = lead;
    size_t length = lead < 0x80 ? 1 : utf8Sequence(text, i, c);
    if (length == 0) length = 1, c = 0;  // a stray byte: escaped below
    if (isShown(c)) {
      out.append(text, i, length);
    } else {
      appendEscaped(out, text.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::string printableLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return out + printable(text.substr(start));
    // A carriage return before the feed stays in this piece and comes out as \x0d.
    out += printable(text.substr(start, end - start));
    out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace hostsim
