/*
 * Builds the list of damaged blocks from the saved samples and a seed. It starts with an empty
 * block, goes on with a fixed set of changes to each sample, and ends with the random blocks,
 * which are made even when there are no samples. Each change works on a copy, so the samples stay
 * as they were. The seed affects the random blocks alone.
 */
#include "tools/validate/trial_blocks.h"

#include <cctype>
#include <random>

namespace tools::validate {

namespace {

// Numbers no field holds, and texts that are no number.
const char *const kOddNumbers[] = {"2147483647", "-2147483648",
                                   "4294967296", "-99999999999999999999",
                                   "1e308",      "-1e308",
                                   "1e999",      "nan",
                                   "inf",        "-inf",
                                   "-0",         "0x7fffffff",
                                   "",           "x"};
constexpr int kRandomBlocks = 64;
constexpr size_t kMostCuts = 40;
constexpr size_t kExtraLines = 10000;

// Each blank-separated word that starts like a number replaced by `with`.
std::string replaceNumbers(const std::string &line, const std::string &with) {
  std::string out;
  size_t at = 0;
  while (at < line.size()) {
    size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    std::string word = line.substr(at, end - at);
    const bool number = !word.empty() && (std::isdigit(static_cast<unsigned char>(word[0])) ||
                                          word[0] == '-' || word[0] == '+' || word[0] == '.');
    out += number ? with : word;
    if (end < line.size()) out += ' ';
    at = end + 1;
  }
  return out;
}

std::string randomLine(std::mt19937_64 &random) {
  const size_t length = random() % 200;
  const bool numeric = random() % 2 == 0;
  static const char kNumberBytes[] = "0123456789 -+.e";
  std::string line;
  for (size_t i = 0; i < length; ++i) {
    // The number bytes leave out the literal's terminator, and the other bytes run from 1 to 255,
    // so no line holds a zero byte, though it may hold a line break.
    line += numeric ? kNumberBytes[random() % (sizeof kNumberBytes - 1)]
                    : static_cast<char>(1 + random() % 255);
  }
  return line;
}

}  // namespace

std::vector<TrialBlock> trialBlocks(const std::vector<Block> &samples, uint64_t seed) {
  std::vector<TrialBlock> trials;
  trials.push_back({"an empty block", {}});
  for (size_t k = 0; k < samples.size(); ++k) {
    const Block &sample = samples[k];
    const std::string name = "block " + std::to_string(k + 1);
    // Spaces the cuts so that a sample gives at most 40 of them: 39 lines are cut at every length,
    // while 100 lines give a step of 3 and 34 cuts, from 0 to 99.
    const size_t step = sample.size() / kMostCuts + 1;
    for (size_t n = 0; n < sample.size(); n += step) {
      trials.push_back({name + " cut to " + std::to_string(n) + " of its " +
                            std::to_string(sample.size()) + " lines",
                        Block(sample.begin(), sample.begin() + static_cast<long>(n))});
    }
    Block halves = sample, longest = sample, overLong = sample, extra = sample;
    for (std::string &line : halves) line.resize(line.size() / 2);
    // resize also shortens, so lines already beyond this length are cut down to it.
    for (std::string &line : longest) line.resize(STATE_LINE_LENGTH - 1, '9');
    for (std::string &line : overLong) line += std::string(1000, '9');
    for (size_t i = 0; i < kExtraLines; ++i) extra.push_back(std::to_string(i) + " 1 2 3");
    trials.push_back({name + " with every line cut in half", halves});
    trials.push_back({name + " with every line at the longest a block holds", longest});
    trials.push_back({name + " with every line 1000 bytes too long", overLong});
    trials.push_back({name + " with " + std::to_string(kExtraLines) + " lines more", extra});
    for (const char *odd : kOddNumbers) {
      Block changed = sample;
      for (std::string &line : changed) line = replaceNumbers(line, odd);
      trials.push_back({name + " with every number \"" + std::string(odd) + "\"", changed});
    }
  }
  std::mt19937_64 random(seed);
  for (int i = 0; i < kRandomBlocks; ++i) {
    Block block;
    const size_t lines = random() % 40;
    // Guards the remainder against an empty sample list, where it would divide by zero.
    const Block *base = samples.empty() ? nullptr : &samples[random() % samples.size()];
    for (size_t n = 0; n < lines; ++n) {
      // Half the blocks keep a saved block's lines, some replaced.
      const bool kept = base && i % 2 == 0 && n < base->size() && random() % 4 != 0;
      block.push_back(kept ? (*base)[n] : randomLine(random));
    }
    trials.push_back({"random block " + std::to_string(i + 1), block});
  }
  return trials;
}

}  // namespace tools::validate
