// Reading numbers out of text the way the "%d" and "%lf" conversions of scanf
// do: each read skips white space, then takes the longest text of its kind.
// The first text that is not a number stops the reader, and every later read
// then stops at once, so a field that is not read keeps its value.
//
// Where scanf leaves the result undefined or up to the C library, this is fixed:
// - an integer outside 32 bits saturates to INT32_MIN or INT32_MAX, and all its
//   digits are taken (so "99999999999 5" reads INT32_MAX, then 5);
// - a double is decimal text ("12", "-.5", "5.", "1e-3") or "inf", "infinity",
//   "nan" in any case, with an optional sign; hexadecimal floating text is not
//   a number here ("0x1p3" reads 0, then stops at "x");
// - a double's text of kNumberTextLength bytes or more stops the reader. Save
//   writes at most 317 bytes ("%lf" of -DBL_MAX), so no file it wrote is affected.
// White space is that of the C locale: space, \t, \n, \v, \f, \r.
// Header only, and outside the module's folders: the module reads what it
// stores by these rules, and the stand-in host reads stored blocks by the same.
#pragma once

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

namespace fields {

// Longest text of a double, terminator included.
constexpr int kNumberTextLength = 512;
// Characters a read looks ahead: a sign and "infinity".
constexpr int kLookahead = 9;

inline bool isSeparator(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool isDigit(int c) {
  return c >= '0' && c <= '9';
}

// The value of `text`, which holds decimal floating text and nothing else.
inline double decimalValue(const char *text) {
  return strtod(text, nullptr);
}
// Infinity or a quiet NaN with the given sign.
inline double specialValue(bool infinity, bool negative) {
  double magnitude = infinity ? HUGE_VAL : NAN;
  return copysign(magnitude, negative ? -1.0 : 1.0);
}

// A zero-terminated text, read from its start.
class TextSource {
 public:
  explicit TextSource(const char *text) : at_(text) {}
  // The character `offset` places ahead, -1 past the end.
  int peek(int offset) const {
    for (int i = 0; i < offset; ++i) {
      if (at_[i] == '\0') return -1;
    }
    return at_[offset] == '\0' ? -1 : static_cast<unsigned char>(at_[offset]);
  }
  void advance() {
    if (*at_ != '\0') ++at_;
  }

 private:
  const char *at_;
};

// An open file, read forward with a few characters of lookahead.
class FileSource {
 public:
  explicit FileSource(FILE *file) : file_(file) {}
  int peek(int offset) {
    while (count_ <= offset) {
      int c = getc(file_);
      ahead_[(start_ + count_) % kLookahead] = c == EOF ? -1 : c;
      ++count_;
    }
    return ahead_[(start_ + offset) % kLookahead];
  }
  void advance() {
    if (peek(0) < 0) return;
    start_ = (start_ + 1) % kLookahead;
    --count_;
  }

 private:
  FILE *file_;
  int ahead_[kLookahead] = {};
  int start_ = 0;
  int count_ = 0;
};

// Source: int peek(int offset) for offset below kLookahead, -1 past the end;
// void advance().
template <class Source>
class FieldReader {
 public:
  explicit FieldReader(Source &source) : source_(source) {}

  // "%d": sets `value` and returns true, or stops and leaves it.
  bool readInt(int32_t &value) {
    saturated_ = false;
    if (stopped_) return false;
    skipSeparators();
    int offset = 0;
    bool negative = false;
    if (isSign(peek(0))) {
      negative = peek(0) == '-';
      offset = 1;
    }
    if (!isDigit(peek(offset))) return stop();
    if (offset) advance();
    const int64_t limit = negative ? INT64_C(2147483648) : INT64_C(2147483647);
    int64_t magnitude = 0;
    while (isDigit(peek(0))) {
      magnitude = magnitude * 10 + (peek(0) - '0');
      if (magnitude > limit) {
        magnitude = limit;
        saturated_ = true;
      }
      advance();
    }
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
  }

  // "%lf": sets `value` and returns true, or stops and leaves it.
  bool readDouble(double &value) {
    if (stopped_) return false;
    skipSeparators();
    int offset = isSign(peek(0)) ? 1 : 0;
    bool negative = peek(0) == '-';
    if (matchesWord(offset, "inf") || matchesWord(offset, "nan")) {
      bool infinity = lower(peek(offset)) == 'i';
      int length = offset + (matchesWord(offset, "infinity") ? 8 : 3);
      for (int i = 0; i < length; ++i) advance();
      value = specialValue(infinity, negative);
      return true;
    }
    bool digitFirst = isDigit(peek(offset));
    if (!digitFirst && !(peek(offset) == '.' && isDigit(peek(offset + 1)))) return stop();

    char text[kNumberTextLength];
    int length = 0;
    if (offset && !take(text, length)) return stop();
    if (!takeDigits(text, length)) return stop();
    if (peek(0) == '.' && (!take(text, length) || !takeDigits(text, length))) return stop();
    bool exponent = (peek(0) == 'e' || peek(0) == 'E') &&
                    (isDigit(peek(1)) || (isSign(peek(1)) && isDigit(peek(2))));
    if (exponent) {
      if (!take(text, length)) return stop();
      if (isSign(peek(0)) && !take(text, length)) return stop();
      if (!takeDigits(text, length)) return stop();
    }
    text[length] = '\0';
    value = decimalValue(text);
    return true;
  }

  bool stopped() const { return stopped_; }
  // Whether the last readInt met a number beyond 32 bits and saturated it.
  bool saturated() const { return saturated_; }

 private:
  static bool isSign(int c) { return c == '+' || c == '-'; }
  static int lower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

  int peek(int offset) { return source_.peek(offset); }
  void advance() { source_.advance(); }
  bool stop() {
    stopped_ = true;
    return false;
  }
  void skipSeparators() {
    while (isSeparator(peek(0))) advance();
  }
  bool matchesWord(int offset, const char *word) {
    for (int i = 0; word[i] != '\0'; ++i) {
      if (lower(peek(offset + i)) != word[i]) return false;
    }
    return true;
  }
  // Appends the next character; false when the text is full.
  bool take(char *text, int &length) {
    if (length >= kNumberTextLength - 1) return false;
    text[length++] = static_cast<char>(peek(0));
    advance();
    return true;
  }
  bool takeDigits(char *text, int &length) {
    while (isDigit(peek(0))) {
      if (!take(text, length)) return false;
    }
    return true;
  }

  Source &source_;
  bool stopped_ = false;
  bool saturated_ = false;
};

}  // namespace fields
